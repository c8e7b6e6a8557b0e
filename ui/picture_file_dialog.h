#pragma once
// The picture dialog: a modal "open" dialog for one existing JPEG file. It
// offers the file confirmed last time again.

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace zel::ui {

class PictureFileDialog : public QObject {
  Q_OBJECT
 public:
  explicit PictureFileDialog(QObject* parent = nullptr);

  // The full path the operator confirmed, or nothing when cancelled.
  std::optional<QString> Choose();

  // The name filter in the dialog's own form, e.g. "JPEG图片(*.jpg)".
  static QString NameFilter();

 private:
  QString lastChosen_;
};

}  // namespace zel::ui
