#pragma once
// An editable drop-down that says when its list is about to open, so what the
// list stands for can be brought up to date first.

#include <QComboBox>

namespace zel::ui {

class DropDownBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;

 signals:
  // Before the list is shown, by mouse or key.
  void aboutToShowPopup();
};

}  // namespace zel::ui
