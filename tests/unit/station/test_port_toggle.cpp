// The station's open/close against the window stand-in, with the real
// component on a pseudo-terminal.

#include "serial/serial_port.h"
#include "station/station.h"
#include "support/expected.h"
#include "support/fake_chooser.h"
#include "support/fake_panel.h"
#include "support/pty_peer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace zel;
using zel::test::FakeChooser;
using zel::test::FakePanel;
using zel::test::PtyPeer;

// Qt Test calls init before each test function and cleanup after it, so every test starts with a
// new pseudo-terminal, a new fake panel and a new Station, and nothing opened by one test carries
// into the next.
class PortToggleTest : public QObject {
  Q_OBJECT

  std::unique_ptr<PtyPeer> peer_;
  std::unique_ptr<FakePanel> panel_;
  // Unlike the other members, the chooser is not rebuilt between tests; every Station made in init
  // is given this same object.
  FakeChooser chooser_;
  std::unique_ptr<Station> station_;
  // port_ and dialogue_ point into station_ and are valid only between init and cleanup, because
  // cleanup destroys the Station first.
  SerialPort* port_ = nullptr;
  ModuleDialogue* dialogue_ = nullptr;

  // The panel as it must look with no port open: the toggle offers to open, both boxes can be
  // edited, and AllActionButtonsDisabled(true) holds. The close, failed-open and lost-device tests
  // all end on this check.
  void VerifyPortClosedState() {
    QCOMPARE(panel_->toggleCaption, expected::CaptionOpen());
    QVERIFY(panel_->portBoxEnabled);
    QVERIFY(panel_->rateBoxEnabled);
    QVERIFY(panel_->AllActionButtonsDisabled(true));
  }

 private slots:
  // The pty is made first because its slave path has to be in the environment before anything can
  // open COM1.
  void init() {
    peer_ = std::make_unique<PtyPeer>();
    QVERIFY(peer_->Valid());
    // ZELMORAN_COM1 to ZELMORAN_COM16 are cleared so that values set by an earlier test, such as
    // another port number or a missing device on COM1, cannot leak in. After this, only COM1 names
    // a device, and that device is the pty.
    for (int n = 1; n <= 16; ++n) qunsetenv(QByteArray("ZELMORAN_COM" + QByteArray::number(n)));
    qputenv("ZELMORAN_COM1", peer_->SlavePathBytes());
    panel_ = std::make_unique<FakePanel>();
    station_ = std::make_unique<Station>(*panel_, chooser_);
    port_ = &station_->Port();
    dialogue_ = &station_->Dialogue();
  }
  // Teardown runs in reverse order of construction: first the Station, which was built from the
  // panel, then the panel, and last the pty peer, once the port that opened its slave is gone.
  void cleanup() {
    station_.reset();
    panel_.reset();
    peer_.reset();
  }

  // The picture-uploaded flag is set before the open so the test can show that a successful open
  // clears it. Then the panel must switch to its open look, and the echo-off must appear both in
  // the monitor, after the PC label, and on the wire.
  void openShowsPortOpenAndSwitchesEchoOff() {
    dialogue_->SetPictureUploaded(true);
    station_->TogglePort();

    QVERIFY(port_->IsOpen());
    QCOMPARE(panel_->toggleCaption, expected::CaptionClose());
    QCOMPARE(panel_->status, expected::StatusConnected());
    QVERIFY(!panel_->portBoxEnabled);
    QVERIFY(!panel_->rateBoxEnabled);
    QVERIFY(panel_->AllActionButtonsDisabled(false));
    QVERIFY(!dialogue_->PictureUploaded());
    // QTRY_COMPARE polls because the echo-off is written a moment after the open, not inside
    // TogglePort.
    QTRY_COMPARE(panel_->Monitor(), expected::PcLabel() + "ATE0\r\n");
    // These are the bytes the device side of the pty received; nothing else may precede or follow
    // the echo-off.
    QCOMPARE(peer_->Read(300), QByteArray("ATE0\r\n"));
    QVERIFY(panel_->openFailures.isEmpty());
  }

  // After an open the line is 8 data bits, no parity, one stop bit, no flow
  // control and raw, at the rate in the box, and the echo-off command waited
  // 5 ms: whatever the device was set to before, read back on the pty.
  void openSetsTheLineAndWaitsBeforeEchoOff() {
    termios before = peer_->LineSettings();
    // Every setting the open has to undo is switched on here: 7 data bits, odd parity, two stop
    // bits and hardware flow control.
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
    before.c_iflag |= IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP;
    before.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    before.c_oflag |= OPOST | ONLCR;
    QVERIFY(peer_->SetLineSettings(before));
    // The rate box's text determines the line speed checked further down.
    panel_->rateText = "115200";

    // The timer starts before TogglePort, so the elapsed time covers the whole delay before the
    // echo-off.
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    station_->TogglePort();
    QVERIFY(port_->IsOpen());
    QVERIFY(panel_->Monitor().isEmpty());  // not yet: the line's moment first

    // The settings are read back through the peer, not taken from SerialPort, so the checks see
    // what reached the device rather than what the class meant to set.
    const termios line = peer_->LineSettings();
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(line.c_cflag & PARENB, tcflag_t(0));  // PARODD means nothing without it
    QCOMPARE(line.c_cflag & CSTOPB, tcflag_t(0));
    QCOMPARE(line.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(line.c_iflag & (IXON | IXOFF | IXANY), tcflag_t(0));
    // Raw: no line editing, echo or signals; bytes pass untranslated both ways.
    QCOMPARE(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    // IGNCR was never set above but is still checked, so any input translation at all counts as a
    // failure.
    QCOMPARE(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), tcflag_t(0));
    QCOMPARE(line.c_oflag & OPOST, tcflag_t(0));
    // Both directions must be at the box's rate; a port that set only the output speed would fail
    // the second comparison.
    QCOMPARE(::cfgetospeed(&line), speed_t(B115200));
    QCOMPARE(::cfgetispeed(&line), speed_t(B115200));

    QTRY_VERIFY(!panel_->Monitor().isEmpty());  // the echo-off, a moment later
    // The delay is checked only as a lower bound; a slow machine may take longer but must never
    // send sooner.
    QVERIFY(sinceOpen.elapsed() >= expected::kEchoOffAfterOpenMs);
    QCOMPARE(peer_->Read(300), QByteArray(expected::kEchoOff.toByteArray()));
  }

  // A close ends the conversation: what awaited an answer awaits none on
  // the next line.
  void closeShowsPortClosedAndEndsTheConversation() {
    // The port is opened and the echo-off drained first, so the later reads see only what the
    // connection test, the rate switch and the close write.
    station_->TogglePort();
    QVERIFY(port_->IsOpen());
    QTRY_VERIFY(!panel_->Monitor().isEmpty());  // the echo-off, a moment later
    QCOMPARE(peer_->Read(300), QByteArray("ATE0\r\n"));
    // The peer never answers, so the commands sent by these two calls stay waiting for replies; 3
    // is the count they leave pending.
    station_->StartConnectionTest();
    station_->SwitchModuleBaudRate();
    // This drains their bytes so that the empty read after the close can only see something
    // written by the close itself.
    peer_->Read(100);
    QCOMPARE(dialogue_->Channel().PendingCount(), 3);

    station_->TogglePort();
    QVERIFY(!port_->IsOpen());
    VerifyPortClosedState();
    QCOMPARE(panel_->status, expected::StatusDisconnected());
    QCOMPARE(dialogue_->Channel().PendingCount(), 0);
    QVERIFY(peer_->Read(100).isEmpty());  // nothing is said on close
  }

  // Each row gives the panel's port and rate texts, the port number and rate the settings must
  // hold, and the termios speed. Blank port text falls back to port 1. Full-width digits read as
  // 115200. A leading blank and a trailing "bps" are accepted. COM16 lies past the listed entries.
  // Lower case and surrounding blanks are tolerated.
  void settingsComeFromTheBoxes_data() {
    QTest::addColumn<QString>("portText");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("lineSpeed");
    QTest::newRow("first entries") << "COM1"
                                   << "9600" << 1 << 9600 << int(B9600);
    QTest::newRow("no entry selected") << ""
                                       << "115200" << 1 << 115200 << int(B115200);
    QTest::newRow("full-width digits")
        << "COM3" << QStringLiteral("１１５２００") << 3 << 115200 << int(B115200);
    QTest::newRow("typed rate") << "COM15"
                                << " 57600bps" << 15 << 57600 << int(B57600);
    QTest::newRow("typed port beyond the entries") << "COM16"
                                                   << "9600" << 16 << 9600 << int(B9600);
    QTest::newRow("typed port in lower case") << "com3"
                                              << "9600" << 3 << 9600 << int(B9600);
    QTest::newRow("typed port, blanks around") << " COM3 "
                                               << "9600" << 3 << 9600 << int(B9600);
  }
  // The pty is moved to the row's port number in the environment, so the open succeeds only if the
  // text was resolved to exactly that number.
  void settingsComeFromTheBoxes() {
    QFETCH(QString, portText);
    QFETCH(QString, rateText);
    QFETCH(int, port);
    QFETCH(int, rate);
    QFETCH(int, lineSpeed);
    // COM1 is unset so a row expecting port 3 cannot pass by opening COM1 instead; rows that
    // expect port 1 set it again on the next line.
    qunsetenv("ZELMORAN_COM1");
    qputenv(QByteArray("ZELMORAN_COM" + QByteArray::number(port)), peer_->SlavePathBytes());
    panel_->portText = portText;
    panel_->rateText = rateText;

    station_->TogglePort();
    // If the open fails, LastOpenError is printed so the row's failure can be diagnosed.
    QVERIFY2(port_->IsOpen(), qPrintable(port_->LastOpenError()));
    QCOMPARE(port_->Settings().portNumber, port);
    QCOMPARE(port_->Settings().baudRate, rate);
    QCOMPARE(port_->Settings().parity, 0);
    QCOMPARE(port_->Settings().dataBits, 8);
    QCOMPARE(port_->Settings().stopBits, 1);
    // LineSpeed is read from the pty, so the rate must have reached the device, not only the
    // settings struct.
    QCOMPARE(int(peer_->LineSpeed()), lineSpeed);
  }

  // Each row gives a device override for COM1 (empty keeps the pty), the two box texts and a piece
  // of text the failure report must contain. "missing device" points COM1 at a path that does not
  // exist. "rate 0" uses text that reads as 0 bps. The last three rows hold text that is not a
  // COMn name.
  void failedOpenReturnsToPortClosed_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing device")
        << QByteArray("/dev/zelmoran-no-such-tty") << "COM1"
        << "9600"
        << zel::expected::open_failure::kNoSuchDeviceFromEnvironment.arg(1).arg(
               QStringLiteral("/dev/zelmoran-no-such-tty"));
    QTest::newRow("rate 0") << QByteArray() << "COM1"
                            << "fast" << QStringLiteral("不接受这组线路设置：0 bps");
    // Text that names no port opens none, not COM1 (here the pty, which
    // would answer): the reason says what the box takes.
    const QString& unnamed = zel::expected::open_failure::kNotAPortName;
    QTest::newRow("blank inside the name") << QByteArray() << "COM 3"
                                           << "9600" << unnamed.arg("COM 3");
    QTest::newRow("number alone") << QByteArray() << " 3 "
                                  << "9600" << unnamed.arg("3");
    QTest::newRow("device name") << QByteArray() << "ttyUSB0"
                                 << "9600" << unnamed.arg("ttyUSB0");
  }
  void failedOpenReturnsToPortClosed() {
    QFETCH(QByteArray, device);
    QFETCH(QString, portText);
    QFETCH(QString, rateText);
    QFETCH(QString, reason);
    // With an empty device, COM1 stays on the live pty, so a name row that was wrongly read as
    // COM1 would really open and fail the checks below.
    if (!device.isEmpty()) qputenv("ZELMORAN_COM1", device);
    panel_->portText = portText;
    panel_->rateText = rateText;
    // The status is seeded with a known value to show that a failed open leaves the status line
    // untouched.
    panel_->SetStatusCaption("unchanged");
    // The flag is set so the test can show that even a failed open clears it.
    dialogue_->SetPictureUploaded(true);

    station_->TogglePort();
    QVERIFY(!port_->IsOpen());
    // Exactly one report is expected: one failed toggle must not report twice.
    QCOMPARE(panel_->openFailures.size(), 1);
    QVERIFY2(panel_->openFailures.first().contains(reason),
             qPrintable(panel_->openFailures.first()));
    VerifyPortClosedState();
    QCOMPARE(panel_->status, QByteArray("unchanged"));
    QVERIFY(!dialogue_->PictureUploaded());
    QVERIFY(panel_->Monitor().isEmpty());
    QVERIFY(peer_->Read(100).isEmpty());
  }

  // The spy is created after the open, so only a loss that follows the hang-up counts. The Station
  // must emit deviceLost within a second and put the panel back to its closed look with the
  // disconnected status.
  void lostDeviceShowsPortClosed() {
    station_->TogglePort();
    QVERIFY(port_->IsOpen());
    QSignalSpy lost(station_.get(), &Station::deviceLost);
    peer_->HangUp();
    QVERIFY(lost.wait(1000));
    VerifyPortClosedState();
    QCOMPARE(panel_->status, expected::StatusDisconnected());
  }

  // The shutdown begins right after the open, inside the short wait before the echo-off. The 50 ms
  // wait is long enough for that scheduled send to have fired, so an empty monitor and an empty
  // wire show it was cancelled.
  void closingWindowDuringTheWaitSendsNothing() {
    station_->TogglePort();
    dialogue_->BeginShutdown();
    QTest::qWait(50);
    QVERIFY(!panel_->Monitor().contains(expected::PcLabel()));
    QVERIFY(peer_->Read(100).isEmpty());
  }
};

// The tests run without a GUI application; the fake panel stands where the window would be.
QTEST_GUILESS_MAIN(PortToggleTest)
#include "test_port_toggle.moc"
