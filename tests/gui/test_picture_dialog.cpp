// The picture dialog: one JPEG filter, "jpg" as default suffix, existing
// files only, cancel gives nothing, and the confirmed file is offered again.

#include "gui_support.h"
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
  // Runs `act` on the dialog once it is up (Choose() blocks until then).
  void WhenDialogOpens(std::function<void(QFileDialog*)> act) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer, act] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        act(dialog);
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
    dialog->selectFile(picture);
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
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
  });
  QCOMPARE(chooser.Choose(), std::nullopt);
  QCOMPARE(offered, QStringList{picture});
}

QTEST_MAIN(PictureDialogTest)
#include "test_picture_dialog.moc"
