// The module drops the line (a pseudo-terminal hang-up, as an unplugged
// adapter would) at the worst moments: idle, in the middle of a reply, in the
// middle of a picture upload and while an MMS is being sent. Each time the
// window must reach the port-closed state with "设备已断开." within a second,
// and then stay quiet: QSerialPort reports a hang-up as an endless series of
// read errors, which would spin a CPU if only handled half-way.

#include "fault_support.h"
#include "ui/recipients_box.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zel;
using namespace zel::test;
using zel::ui::ControlState;

namespace {

constexpr int kPictureLength = 20000;

}  // namespace

class HangupTest : public QObject {
  Q_OBJECT
 private slots:
  void hangupEndsInTheClosedStateAndStaysQuiet_data();
  void hangupEndsInTheClosedStateAndStaysQuiet();
};

void HangupTest::hangupEndsInTheClosedStateAndStaysQuiet_data() {
  QTest::addColumn<QString>("moment");
  QTest::addColumn<int>("cpuWindowMs");  // how long the quiet is measured
  // The full five seconds where a spin is likeliest to show (an idle line, a
  // stream cut short); a shorter look elsewhere keeps the suite quick.
  QTest::newRow("idle") << "idle" << 5000;
  QTest::newRow("mid-reply") << "reply" << 1500;
  QTest::newRow("mid-upload 10%") << "upload10" << 1500;
  QTest::newRow("mid-upload 90%") << "upload90" << 5000;
  QTest::newRow("mid-send") << "send" << 1500;
}

void HangupTest::hangupEndsInTheClosedStateAndStaysQuiet() {
  QFETCH(QString, moment);
  QFETCH(int, cpuWindowMs);

  QStringList args{QStringLiteral("--no-banner")};
  if (moment == "reply") args << QStringLiteral("--silent-on") << QStringLiteral("AT+CSQ");
  if (moment == "upload10")
    args << QStringLiteral("--hangup-after") << QString::number(kPictureLength / 10);
  if (moment == "upload90")
    args << QStringLiteral("--hangup-after") << QString::number(kPictureLength * 9 / 10);
  if (moment == "send") args << QStringLiteral("--mms-delay") << QStringLiteral("10000");

  AppRig rig;
  QVERIFY(rig.Start(args));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  QTemporaryDir dir;
  QVERIFY(dir.isValid());

  // Both moments are taken from inside the event loop, nested waits included,
  // so a stream under way does not hide them.
  QElapsedTimer clock;
  clock.start();
  qint64 hangupAt = -1;  // when the module dropped the line (at the latest)
  qint64 closedAt = -1;  // when the window showed the closed state
  QObject::connect(&rig.Sim().Process(), &QProcess::readyReadStandardOutput, &rig.Sim().Process(),
                   [&] {
                     if (hangupAt < 0 && rig.Sim().Events().contains("hangup"))
                       hangupAt = clock.elapsed();
                   });
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (closedAt < 0 && rig.InState(ControlState::PortClosed) &&
        rig.Status() == expected::StatusDisconnected()) {
      closedAt = clock.elapsed();
    }
  });
  watcher.start(2);
  auto hangUpNow = [&] {
    hangupAt = clock.elapsed();
    rig.Sim().Command("hangup");
  };

  if (moment == "idle") {
    hangUpNow();
  } else if (moment == "reply") {
    rig.Click(ActionButton::Test);
    // The signal query goes unanswered; half an answer comes, then the hang-up.
    QTRY_VERIFY(rig.Window().MonitorBytes().endsWith(Sent(expected::kSignalQuery)));
    rig.Sim().Command("say \\r\\n+CSQ: 2");
    QVERIFY(rig.Sim().WaitForEvent("say"));
    hangUpNow();
  } else if (moment.startsWith("upload")) {
    const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
    QVERIFY(WriteFile(picture, PictureBytes(kPictureLength)));
    rig.Upload(picture);  // the module drops the line by itself
  } else if (moment == "send") {
    const QString picture = dir.filePath(QStringLiteral("small.jpg"));
    QVERIFY(WriteFile(picture, PictureBytes(500)));
    rig.Upload(picture);
    QTRY_COMPARE(rig.Status(), expected::StatusPictureUploaded());
    rig.Window().Recipients()->setPlainText(QStringLiteral("13800138000"));
    rig.Click(ActionButton::Send);
    QTRY_COMPARE(rig.Status(), expected::StatusMmsSending());
    QVERIFY(rig.InState(ControlState::Sending));
    hangUpNow();
  }

  QTRY_VERIFY_WITH_TIMEOUT(hangupAt >= 0 && closedAt >= 0, 5000);
  qInfo("%s: closed state %lld ms after the hang-up", qPrintable(moment), closedAt - hangupAt);
  QVERIFY2(closedAt - hangupAt <= 1000, qPrintable(QString::number(closedAt - hangupAt)));
  watcher.stop();
  QVERIFY(!rig.app().Port().IsOpen());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
  QCOMPARE(rig.Status(), expected::StatusDisconnected());

  const double share = CpuShareWhileIdle(cpuWindowMs);
  qInfo("%s: %.2f %% CPU over %d ms after the hang-up", qPrintable(moment), share * 100,
        cpuWindowMs);
  QVERIFY2(share < 0.05, qPrintable(QString::number(share * 100) + QLatin1String(" %")));
  // Nothing changed while it sat there.
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
  QVERIFY(!rig.app().Port().IsOpen());
}

QTEST_MAIN(HangupTest)
#include "test_hangups.moc"
