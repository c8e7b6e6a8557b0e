// The window closed while a handler waits inside a nested event loop: the
// 5 ms after the port opened, the 10 ms after the module's banner, between
// two picture chunks, and the 150 ms before the upload-end command. The
// program must end with exit code 0 and not write one more byte to the
// module; the simulated module records every byte it receives, so the
// record taken at the moment of the close must be the record for good.
//
// The last case closes the real program, driven through Qt's VNC platform,
// with Esc while the module keeps it busy in its banner waits.

#include "fault_support.h"
#include "support/expected.h"
#include "ui/control_table.h"
#include "ui/monitor_box.h"
#include "ui/upload_progress_bar.h"
#include "vnc_input.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace zel;
using namespace zel::test;
using zel::ui::ControlState;

namespace {

// What the module has recorded once it has read all the program wrote. The
// caller blocks the event thread meanwhile, so the program writes nothing.
QByteArray SettledRecord(const QString& path) {
  qint64 last = -1;
  int steady = 0;
  QElapsedTimer clock;
  clock.start();
  while (steady < 5 && clock.elapsed() < 3000) {
    QThread::msleep(20);
    const qint64 size = QFileInfo(path).size();
    steady = size == last ? steady + 1 : 0;
    last = size;
  }
  return ReadFile(path);
}

const QByteArray kEchoOff = expected::kEchoOff.toByteArray();
const QByteArray kUploadStart = "AT^MMSUPSTART\r\n";

}  // namespace

class CloseDuringWaitsTest : public QObject {
  Q_OBJECT
 private slots:
  void closingInsideAWaitEndsCleanly_data();
  void closingInsideAWaitEndsCleanly();
  void realProgramClosedByEscInsideAWaitExitsWithZero();
};

void CloseDuringWaitsTest::closingInsideAWaitEndsCleanly_data() {
  QTest::addColumn<QString>("wait");
  QTest::newRow("5 ms after open") << "open";
  QTest::newRow("10 ms after the banner") << "banner";
  QTest::newRow("between chunks") << "chunks";
  QTest::newRow("150 ms before the end command") << "end";
}

void CloseDuringWaitsTest::closingInsideAWaitEndsCleanly() {
  QFETCH(QString, wait);
  AppRig rig;
  QVERIFY(rig.Start({QStringLiteral("--no-banner")}));
  const QString record = rig.RecordPath();
  // 5000 bytes: 19 chunks, the tail riding with the last; 1000 bytes: 3 chunks.
  const QByteArray picture = PictureBytes(wait == "chunks" ? 5000 : 1000);
  const QString picturePath = rig.WriteTempFile(QStringLiteral("picture.jpg"), picture);
  QVERIFY(!picturePath.isEmpty());
  ui::MainWindow& window = rig.Window();
  if (wait != "open") QVERIFY(rig.OpenAndConfirmEchoOff());

  // At the close: what the module has, and proof that a wait was under way.
  QByteArray atClose;
  QByteArray expected;
  bool closed = false;
  auto closeNow = [&] {
    atClose = SettledRecord(record);
    closed = true;
    window.close();
  };
  std::function<void()> start;

  if (wait == "open") {
    // Posted before the click: the first events the open dispatches are those
    // of its 5 ms wait.
    start = [&] {
      QTimer::singleShot(0, &window, [&] {
        QVERIFY(rig.app().Port().IsOpen());
        QVERIFY2(!window.MonitorBytes().contains(kEchoOff), "the echo-off command went out first");
        closeNow();
      });
      rig.ClickToggle();
    };
    expected = QByteArray();
  } else if (wait == "banner") {
    // The banner is logged, then the dispatcher waits 10 ms before its echo-off.
    ArmTripwire(
        window.Monitor(), &QPlainTextEdit::textChanged,
        [&] { return window.MonitorBytes().endsWith(expected::kBanner.toByteArray()); },
        [&] {
          QVERIFY2(window.MonitorBytes().endsWith(expected::kBanner.toByteArray()),
                   "the echo-off command went out first");
          closeNow();
        });
    start = [&] { rig.Sim().Command("banner"); };
    expected = kEchoOff;
  } else if (wait == "chunks") {
    // The stream writes each chunk as the port has taken the one before; the
    // close comes as the fourth is handed to the port, which may not have
    // written it yet: a port that closes drops what it still holds.
    ArmTripwire(
        window.Progress(), &QProgressBar::valueChanged,
        [&] { return window.Progress()->Position() == 3; },
        [&] {
          QCOMPARE(window.Progress()->Position(), 3);
          closeNow();
        });
    start = [&] { rig.Upload(picturePath); };
    expected = kEchoOff + kUploadStart + picture.left(4 * 256);
  } else {
    // The last chunk is out and counted; the 150 ms wait before the end
    // command follows.
    ArmTripwire(
        window.Progress(), &QProgressBar::valueChanged,
        [&] { return window.Progress()->Position() == 3; },
        [&] {
          QVERIFY(!window.MonitorBytes().contains("AT^MMSUPEND"));
          closeNow();
        });
    start = [&] { rig.Upload(picturePath); };
    expected = kEchoOff + kUploadStart + picture;
  }

  QTimer::singleShot(0, &window, start);
  // Should the moment never come, the test must still end (and fail).
  QTimer::singleShot(20000, &window, [&] { window.close(); });
  const int exitCode = QApplication::exec();
  QCOMPARE(exitCode, 0);
  QVERIFY(closed);
  QVERIFY(!window.isVisible());
  QVERIFY(!rig.app().Port().IsOpen());
  if (wait == "chunks" && atClose.size() < expected.size()) expected.chop(256);
  QCOMPARE(atClose.size(), expected.size());
  QCOMPARE(atClose, expected);

  // Give a wrongly resumed handler every chance to write, then look again.
  QTest::qWait(300);
  QCOMPARE(SettledRecord(record), atClose);
  QVERIFY(rig.Sim().WaitForEvent("close"));

  rig.app().Finish();
  QVERIFY(rig.app().ModuleStation().Released());
}

void CloseDuringWaitsTest::realProgramClosedByEscInsideAWaitExitsWithZero() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString record = dir.filePath(QStringLiteral("record.bin"));
  ModsimProcess sim;
  QVERIFY(sim.Start({QStringLiteral("--no-banner"), QStringLiteral("--record"), record}));

  const int port = FreeLoopbackPort();
  QVERIFY(port > 0);
  constexpr int kScreenWidth = 800;
  constexpr int kScreenHeight = 600;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(
      QStringLiteral("QT_QPA_PLATFORM"),
      QStringLiteral("vnc:size=%1x%2:port=%3").arg(kScreenWidth).arg(kScreenHeight).arg(port));
  environment.insert(QStringLiteral("ZELMORAN_COM1"), sim.Device());
  program.setProcessEnvironment(environment);
  program.setProgram(qEnvironmentVariable("ZEL_BUILD_DIR") + QStringLiteral("/zelmoran"));
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start();
  QVERIFY(program.waitForStarted(5000));

  VncInput input;
  QVERIFY(input.Connect(port, 10000));
  // The window stands centred on the screen, without a frame on this platform.
  const QPoint origin((kScreenWidth - ui::kOuterWidth) / 2, (kScreenHeight - ui::kOuterHeight) / 2);
  const QPoint group = ui::FindControlRow(ui::kSerialGroupName)->geometry.topLeft();
  const QPoint toggle = ui::FindControlRow("按钮_开关")->geometry.center();
  // The first click may come before the window is shown: click until the
  // module sees the port opened.
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    input.Click(origin + group + toggle);
    opened = sim.WaitForEvent("open", 1000);
  }
  QVERIFY(opened);
  QVERIFY(sim.WaitForEvent("cmd ATE0"));

  // A banner every few milliseconds keeps the program in its 10 ms waits
  // after each banner (nested in one another) nearly all the time.
  QTimer flood;
  QObject::connect(&flood, &QTimer::timeout, [&] { sim.Command("banner"); });
  flood.start(3);
  QTest::qWait(300);
  input.Key(VncInput::kEscape);
  QVERIFY(program.waitForFinished(5000));
  flood.stop();

  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  QVERIFY(sim.WaitForEvent("close"));
  // Only whole echo-off commands reached the module, none cut short.
  const QByteArray received = SettledRecord(record);
  QVERIFY(received.startsWith(kEchoOff));
  QCOMPARE(received, kEchoOff.repeated(received.size() / kEchoOff.size()));
}

QTEST_MAIN(CloseDuringWaitsTest)
#include "test_close_during_waits.moc"
