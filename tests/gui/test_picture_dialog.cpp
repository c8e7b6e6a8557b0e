// The picture dialog: one JPEG filter, "jpg" as default suffix, existing
// files only, cancel gives nothing, and the confirmed file is offered again.

#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/picture_file_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

class PictureDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void choosesAnExistingJpegAndOffersItAgain();

 private:
  // Runs `act` once on the dialog as soon as Choose() has shown it (Choose()
  // blocks until the dialog closes). Checks again on every tick until then.
  void WhenDialogOpens(std::function<void(QFileDialog*)> act) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer, act] {
      // The active modal widget is not always updated at once offscreen:
      // look for the visible dialog itself.
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        if (dialog && dialog->isVisible()) {
          timer->stop();
          timer->deleteLater();
          act(dialog);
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
  QStringList selected;
  WhenDialogOpens([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    mode = dialog->fileMode();
    if (!zel::test::TypeFileName(dialog, picture)) {
      dialog->reject();
      return;
    }
    selected = dialog->selectedFiles();
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
  });
  QCOMPARE(chooser.Choose(), std::optional<QString>(picture));
  QCOMPARE(selected, QStringList{picture});
  QCOMPARE(filters, QStringList{zel::expected::Shown(zel::expected::PictureFilter())});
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
