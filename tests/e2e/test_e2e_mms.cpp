// Picture upload and MMS send through the real window and the simulated
// module: the picture arrives byte for byte, the send command exactly as
// typed, the outcomes reach the status line and the buttons; and a module
// that hangs up in the middle of a picture leaves a closed, idle window.

#include "support/app_rig.h"
#include "support/cpu_time.h"
#include "support/expected.h"
#include "support/module_answer.h"
#include "support/monitor_text.h"
#include "ui/recipients_box.h"
#include "ui/title_box.h"
#include "ui/upload_progress_bar.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

using zel::ActionButton;
using zel::test::AppRig;
using zel::test::Bytes;
using zel::test::Replied;
using zel::test::Sent;
using zel::ui::ControlState;
namespace expected = zel::expected;

namespace {

// A real JPEG: a small gradient with some shapes, as Qt's JPEG writer makes it.
QByteArray MakeJpeg() {
  QImage image(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
  }
  QPainter painter(&image);
  painter.setBrush(Qt::yellow);
  painter.drawEllipse(40, 30, 80, 60);
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, "JPG", 90) ? jpeg : QByteArray();
}

// Bytes of every value in no order; the module's end line cannot occur in
// them by chance (it would end the picture early).
QByteArray MakeFiller(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator random(20240611);
  for (char& c : bytes) c = char(random.bounded(256));
  return bytes.contains(expected::kUploadEndWord) ? QByteArray() : bytes;
}

}  // namespace

class E2eMmsTest : public QObject {
  Q_OBJECT

 private slots:
  void uploadThenSend_data();
  void uploadThenSend();
  void hangUpDuringUpload_data();
  void hangUpDuringUpload();
};

void E2eMmsTest::uploadThenSend_data() {
  QTest::addColumn<QByteArray>("picture");
  QTest::addColumn<QByteArray>("outcome");
  QTest::addColumn<QByteArray>("outcomeStatus");

  const QByteArray jpeg = MakeJpeg();
  QVERIFY2(jpeg.startsWith("\xFF\xD8\xFF") && jpeg.size() > 1000 && jpeg.size() < 100000,
           "Qt's JPEG writer made no usable picture");
  QTest::newRow("JPEG, sent") << jpeg << Bytes(expected::kMmsSendOk) << expected::StatusMmsSent();
  QTest::newRow("99999 bytes, send fails")
      << MakeFiller(99999) << Bytes(expected::kMmsSendFail) << expected::StatusMmsFailed();
}

void E2eMmsTest::uploadThenSend() {
  QFETCH(QByteArray, picture);
  QFETCH(QByteArray, outcome);
  QFETCH(QByteArray, outcomeStatus);
  QVERIFY(!picture.isEmpty());

  // The module's outcome is said by the test, so the interim status can be seen.
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--mms-result", "none"}));
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), picture));
  QVERIFY(!rig.ChosenPicture().isEmpty());
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();

  rig.Click(ActionButton::Upload);
  QCOMPARE(rig.NextEventNumber("picture", 20000), qint64(picture.size()));
  QTRY_COMPARE(rig.Status(), expected::StatusPictureUploaded());
  QCOMPARE(rig.PictureKept(), picture);
  const QByteArray start = Bytes(expected::kUploadStartWord) + Bytes(expected::kLineEnd);
  const QByteArray end = Bytes(expected::kUploadEndWord) + Bytes(expected::kLineEnd);
  QCOMPARE(rig.Monitor(), expected::PictureLengthPrefix() + QByteArray::number(picture.size()) +
                              "\r\n" + Sent(start) + Replied(expected::kOk) + Sent(end) +
                              Replied(expected::kPictureUploadOk));
  QCOMPARE(rig.Window().Progress()->Position(), 0);
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));

  QTest::keyClicks(rig.Window().Recipients(), QStringLiteral("13800000000,user@example.com"));
  QTest::keyClicks(rig.Window().Title(), QStringLiteral("hello"));
  rig.ClickClear();
  rig.Click(ActionButton::Send);
  QCOMPARE(rig.ControlState(), std::optional(ControlState::Sending));
  const QByteArray argument = "13800000000,user@example.com;hello";
  QCOMPARE(rig.NextEvent("mms "), "mms " + argument);
  QTRY_COMPARE(rig.Status(), expected::StatusMmsSending());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::Sending));

  rig.Say(outcome);
  QTRY_COMPARE(rig.Status(), outcomeStatus);
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  const QByteArray send = Bytes(expected::kMmsSendWord) + "=" + argument + "\r\n";
  QCOMPARE(rig.Monitor(), Sent(send) + Replied(expected::kMmsSending) + Replied(outcome));

  // Everything the module heard, byte for byte.
  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Recorded(), Bytes(expected::kEchoOff) + start + picture + end + send);
}

void E2eMmsTest::hangUpDuringUpload_data() {
  QTest::addColumn<int>("hangUpAfter");
  QTest::newRow("in the first chunk") << 0;
  QTest::newRow("half way") << 50000;
}

void E2eMmsTest::hangUpDuringUpload() {
  QFETCH(int, hangUpAfter);

  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--hangup-after", QString::number(hangUpAfter)}));
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), MakeFiller(99999)));
  QVERIFY(!rig.ChosenPicture().isEmpty());
  QVERIFY(rig.OpenAndConfirmEchoOff());

  rig.Click(ActionButton::Upload);
  QVERIFY(!rig.NextEvent("upload-start").isEmpty());
  QVERIFY(!rig.NextEvent("hangup", 20000).isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(rig.ControlState(), std::optional(ControlState::PortClosed), 10000);
  QVERIFY(!rig.app().Port().IsOpen());
  QCOMPARE(rig.Window().ToggleButton()->text(), zel::expected::Shown(zel::expected::CaptionOpen()));

  const double share = zel::test::CpuShareWhileIdle(2000);
  qInfo("CPU share over 2 s after the hang-up: %.4f", share);
  QVERIFY2(share < 0.05, qPrintable(QString::number(share)));
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
  QCOMPARE(rig.Status(), expected::StatusDisconnected());
  QCOMPARE(rig.Window().Progress()->Position(), 0);

  // Nothing of the cut stream is left behind: on the module's new device the
  // line talks again and a new upload starts.
  const QByteArray device = rig.NextEvent("device ");
  QVERIFY(!device.isEmpty());
  qputenv("ZELMORAN_COM1", device.mid(7));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.Click(ActionButton::Upload);
  QVERIFY(!rig.NextEvent("upload-start").isEmpty());
  QVERIFY(!rig.NextEvent("hangup", 20000).isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(rig.ControlState(), std::optional(ControlState::PortClosed), 10000);
}

QTEST_MAIN(E2eMmsTest)
#include "test_e2e_mms.moc"
