#pragma once
// The picture dialog: a modal "open" dialog for one existing JPEG file. It
// offers the file confirmed last time again.

#include "mms/picture_chooser.h"

#include <QObject>
#include <QString>

class QWidget;

namespace zel::ui {

class PictureFileDialog : public QObject, public PictureChooser {
  Q_OBJECT
 public:
  explicit PictureFileDialog(QObject* parent = nullptr);

  std::optional<QString> Choose() override;

  // The name filter in the dialog's own form, e.g. "JPEG图片(*.jpg)".
  static QString NameFilter();

 private:
  QString lastChosen_;
};

}  // namespace zel::ui
