#include "ui/picture_file_dialog.h"

#include "link/gbk.h"
#include "link/texts.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zel::ui {

PictureFileDialog::PictureFileDialog(QObject* parent) : QObject(parent) {}

QString PictureFileDialog::NameFilter() {
  // The filter text is "description|pattern"; the description already names
  // the pattern in brackets, which is the form the dialog reads.
  const QString filter = gbk::Decode(texts::PictureFilter());
  return filter.section(QLatin1Char('|'), 0, 0);
}

std::optional<QString> PictureFileDialog::Choose() {
  // Owned by the window that is active, so it stays above it; modal to the application.
  QFileDialog dialog(qobject_cast<QWidget*>(parent()));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(NameFilter());
  dialog.setDefaultSuffix(QStringLiteral("jpg"));
  dialog.setWindowModality(Qt::ApplicationModal);
  if (!lastChosen_.isEmpty()) {
    dialog.setDirectory(QFileInfo(lastChosen_).absolutePath());
    dialog.selectFile(lastChosen_);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // The file and its folder must still be there when the dialog closes.
  if (!QFileInfo(chosen.first()).isFile()) return std::nullopt;
  lastChosen_ = chosen.first();
  return lastChosen_;
}

}  // namespace zel::ui
