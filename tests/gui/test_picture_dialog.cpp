// The picture dialog: one JPEG filter, "jpg" as default suffix, existing
// files only, cancel gives nothing, and the confirmed file is offered again.

#include "support/gui_support.h"
#include "ui/picture_file_dialog.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

class PictureDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void choosesAnExistingJpegAndOffersItAgain();

 private:
  // Runs `act` on the dialog once it is up (Choose() blocks until then), and
  // again every tick until it reports that it is done.
  void WhenDialogOpens(std::function<bool(QFileDialog*)> act) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer, act] {
      // The active modal widget is not always updated at once offscreen:
      // look for the visible dialog itself.
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        if (dialog && dialog->isVisible()) {
          if (act(dialog)) {
            timer->stop();
            timer->deleteLater();
          }
          return;
        }
      }
    });
    timer->start(20);
  }
};

void PictureDialogTest::choosesAnExistingJpegAndOffersItAgain() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
  QFile file(picture);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("\xFF\xD8\xFF\xD9");
  file.close();

  QWidget owner;
  zel::ui::PictureFileDialog chooser(&owner);

  QStringList filters;
  QString suffix;
  QFileDialog::FileMode mode{};
  WhenDialogOpens([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    mode = dialog->fileMode();
    // The folder loads in the file-system model's own thread; confirm once
    // the dialog reports the file as selected.
    if (dialog->selectedFiles() != QStringList{picture}) {
      dialog->selectFile(picture);
      return false;
    }
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    return true;
  });
  QCOMPARE(chooser.Choose(), std::optional<QString>(picture));
  QCOMPARE(filters, QStringList{QStringLiteral("JPEG图片(*.jpg)")});
  QCOMPARE(suffix, QStringLiteral("jpg"));
  QCOMPARE(mode, QFileDialog::ExistingFile);

  // The next time the same file is offered; cancelling chooses nothing.
  QStringList offered;
  WhenDialogOpens([&](QFileDialog* dialog) {
    offered = dialog->selectedFiles();
    dialog->reject();
    return true;
  });
  QCOMPARE(chooser.Choose(), std::nullopt);
  QCOMPARE(offered, QStringList{picture});
}

QTEST_MAIN(PictureDialogTest)
#include "test_picture_dialog.moc"
