// The Windows programs, cross-built, under Wine with Wine's COM1 on the
// simulated module's pseudo-terminal: the road of one MMS through the real
// window, the console runner's commands and exit codes, the installer.
// Without the Windows build every function is skipped, saying why.

#include "support/cli_expected.h"
#include "support/cli_json_lines.h"
#include "support/cli_rig.h"
#include "support/expected.h"
#include "support/monitor_text.h"
#include "support/wine_rig.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using zel::test::CommandResult;
using zel::test::PictureBytes;
using zel::test::RecordedModule;
using zel::test::Replied;
using zel::test::Sent;
using zel::test::WineRig;
using zel::test::WriteFile;
namespace expected = zel::expected;
namespace cli = zel::test::cli;

// initTestCase builds one Wine prefix, the unpacked programs and a recorded simulated module
// mapped to Wine's COM1, and every test function shares them. seen_ records how much of the
// module's received bytes has already been consumed, so each test compares only its own traffic.
class WineWindowsPrograms : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowRoadOfOneMms();
  void runnerCheckAsJson();
  void runnerSend();
  void runnerExitCodes_data();
  void runnerExitCodes();
  void installerInstallsSilently();

 private:
  // What the module received since the last call.
  QByteArray NewlyReceived() {
    // For example, if the module has received 120 bytes and seen_ is 100, the last 20 bytes are
    // returned and seen_ becomes 120.
    const QByteArray all = module_->Received();
    const QByteArray fresh = all.mid(seen_);
    seen_ = all.size();
    return fresh;
  }
  // This gives the Windows form of the path to an unpacked program, because Wine takes Windows
  // paths on its command line.
  QString Exe(const QString& name) const {
    return WineRig::WindowsPath(programs_ + QLatin1Char('/') + name);
  }

  QTemporaryDir dir_;
  std::unique_ptr<WineRig> wine_;
  std::unique_ptr<RecordedModule> module_;
  QString programs_;  // the zip's programs, unpacked
  qsizetype seen_ = 0;
};

// A QSKIP in initTestCase skips every test function with the reason given. Each later step aborts
// the whole run, printing the rig's error text. The order matters: Wine starts before the programs
// are unpacked, and the module runs before MapCom, which needs its device path.
void WineWindowsPrograms::initTestCase() {
  const QString missing = WineRig::Missing();
  if (!missing.isEmpty()) QSKIP(qPrintable(QStringLiteral("not tested under Wine: ") + missing));
  QVERIFY(dir_.isValid());
  wine_ = std::make_unique<WineRig>();
  QVERIFY2(wine_->Start(), wine_->Error().constData());
  programs_ = wine_->UnpackPrograms();
  QVERIFY2(!programs_.isEmpty(), wine_->Error().constData());
  module_ = std::make_unique<RecordedModule>(dir_, QStringLiteral("module"));
  QVERIFY(module_->Start({"--no-banner"}));
  QVERIFY2(wine_->MapCom(1, module_->Device()), wine_->Error().constData());
}

// The road program is given a picture, a phone number, a title and three output paths. It writes
// the monitor log, a screenshot of the window and the help text, and all three are checked after
// it exits.
void WineWindowsPrograms::windowRoadOfOneMms() {
  const QByteArray picture = PictureBytes(3000);
  QVERIFY(!picture.isEmpty());
  const QString picturePath = WriteFile(dir_, QStringLiteral("road.jpg"), picture);
  const QString monitorPath = dir_.filePath(QStringLiteral("monitor.bin"));
  const QString shotPath = dir_.filePath(QStringLiteral("window.png"));
  const QString helpPath = dir_.filePath(QStringLiteral("help.bin"));

  // The arguments are, in order: the picture, the recipient, the title, then the paths for the
  // monitor dump, the screenshot and the help text.
  const CommandResult road = wine_->Wine(
      {Exe(QStringLiteral("zelmoran-road.exe")), WineRig::WindowsPath(picturePath),
       QStringLiteral("13800138000"), QStringLiteral("周报"), WineRig::WindowsPath(monitorPath),
       WineRig::WindowsPath(shotPath), WineRig::WindowsPath(helpPath)});
  QVERIFY2(road.Ok(), road.Summary().constData());

  // On the wire, byte for byte: echo off, the connection test, the picture
  // between its two commands, the MMS order with the title in GBK.
  const QByteArray sendCommand = expected::MmsSendCommand("13800138000", "\xD6\xDC\xB1\xA8");
  // This is the first test function to read the module, so starting from seen_ at 0 the comparison
  // covers the whole session since the module started.
  QCOMPARE(NewlyReceived(), cli::EchoOffCommand() + cli::ConnectionTestQueries() +
                                cli::UploadStartCommand() + picture + cli::UploadEndCommand() +
                                sendCommand);
  // The module's own record of the upload must equal the bytes that were sent.
  QCOMPARE(module_->Picture(), picture);

  // In the monitor, as the window logged it.
  QFile monitor(monitorPath);
  QVERIFY(monitor.open(QIODevice::ReadOnly));
  const QByteArray log = monitor.readAll();
  // Each command is a Sent entry followed by the module's Replied answer and then the window's
  // verdict line, in the same order as the bytes on the wire.
  const QByteArray expectedLog =
      Sent(expected::kEchoOff) + expected::GprsLabelBreak() +
      expected::kEchoOffConfirmed.toByteArray() + Sent(expected::kSimQuery) +
      Replied("\r\n+ESIMS: 1\r\n\r\nOK\r\n") + expected::VerdictSimPresent() +
      Sent(expected::kOperatorQuery) + Replied("\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n") +
      expected::VerdictRegistered() + Sent(expected::kSignalQuery) +
      Replied("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") + expected::VerdictSignalNormal() +
      expected::PictureLengthLine(picture.size()) + Sent(expected::kUploadStart) +
      Replied(expected::kOk) + Sent(expected::kUploadEnd) + Replied(expected::kPictureUploadOk) +
      Sent(sendCommand) + Replied(expected::kMmsSending) + Replied(expected::kMmsSendOk);
  QCOMPARE(log, expectedLog);

  QFile help(helpPath);
  QVERIFY(help.open(QIODevice::ReadOnly));
  QCOMPARE(help.readAll(), expected::HelpText());

  // The window as Windows drew it; kept in the build folder for the README.
  const QImage shot(shotPath);
  QVERIFY(!shot.isNull());
  // If the screenshot is too small, its actual size is printed.
  QVERIFY2(shot.width() >= 600 && shot.height() >= 380,
           qPrintable(QStringLiteral("%1 x %2").arg(shot.width()).arg(shot.height())));
  const QString kept = qEnvironmentVariable("ZEL_BUILD_DIR") + QStringLiteral("/wine-window.png");
  // The old copy is removed first because QFile::copy does not overwrite an existing file.
  QFile::remove(kept);
  QVERIFY(QFile::copy(shotPath, kept));
}

// Earlier traffic is discarded first. Every non-blank line on standard output must be a JSON
// object. The events left after zel::test::Unmeasured must be exactly the six listed, with "sim"
// at index 2.
void WineWindowsPrograms::runnerCheckAsJson() {
  NewlyReceived();
  const CommandResult run =
      wine_->Wine({Exe(QStringLiteral("zelmoran-cli.exe")), "--json", "--port", "COM1", "check"});
  QVERIFY2(run.Ok(), run.Summary().constData());
  QList<QJsonObject> lines;
  for (const QByteArray& line : run.out.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
    QVERIFY2(doc.isObject(), line.constData());
    lines << doc.object();
  }
  const QList<QJsonObject> objects = zel::test::Unmeasured(lines);
  QCOMPARE(zel::test::EventNames(objects),
           (QStringList{"open", "echo-off", "sim", "registration", "signal", "result"}));
  // The device is reported in the Win32 device-namespace form of COM1.
  QCOMPARE(objects.first().value("device").toString(), QStringLiteral("\\\\.\\COM1"));
  QCOMPARE(objects.at(2).value("text").toString(), cli::SimPresent());
  QCOMPARE(objects.last().value("ok"), QJsonValue(true));
  // A check writes only the echo-off and the connection-test queries; it uploads nothing.
  QCOMPARE(NewlyReceived(), cli::EchoOffCommand() + cli::ConnectionTestQueries());
}

// A 5000-byte picture is sent to two recipients joined by a comma. Only output lines prefixed
// "COM1: " are kept, and mid(6) strips that six-character prefix. Unlike the window, send writes
// no connection-test queries.
void WineWindowsPrograms::runnerSend() {
  const QByteArray picture = PictureBytes(5000, 7);
  QVERIFY(!picture.isEmpty());
  const QString path = WriteFile(dir_, QStringLiteral("send.jpg"), picture);
  NewlyReceived();
  const CommandResult run =
      wine_->Wine({Exe(QStringLiteral("zelmoran-cli.exe")), "--port", "COM1", "send",
                   WineRig::WindowsPath(path), "--to", "13800138000,a@b.cn"});
  QVERIFY2(run.Ok(), run.Summary().constData());
  QStringList lines;
  for (const QByteArray& line : run.out.split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.startsWith(QLatin1String("COM1: "))) lines << text.mid(6);
  }
  QCOMPARE(lines, (QStringList{cli::Connected(), cli::EchoOff(), cli::PictureLength() + "5000",
                               "picture sent", cli::PictureUploaded(), "MMS ordered",
                               cli::MmsSending(), cli::MmsSent(), cli::Ok(cli::MmsSent())}));
  QCOMPARE(NewlyReceived(), cli::EchoOffCommand() + cli::UploadStartCommand() + picture +
                                cli::UploadEndCommand() + cli::MmsSendPrefix() +
                                "13800138000,a@b.cn\r\n");
}

// Each row gives the arguments, the exit code and a piece of the output. Here, 0 is help, 2 is a
// usage error or a feature this build lacks, and 3 is a port that could not be opened.
void WineWindowsPrograms::runnerExitCodes_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("output");  // part of what it printed

  QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit codes: 0 every port succeeded";
  QTest::newRow("no command") << QStringList{"--port", "COM1"} << 2 << "no command";
  QTest::newRow("a COM port the system lacks")
      << QStringList{"--port", "COM9", "check"} << 3
      << cli::Failed(3, cli::OpenFailed() + ": " +
                            expected::open_failure::kNoSuchComPort.arg(9).arg("\\\\.\\COM9"));
  // The cross-built Qt has no Qt SQL, Charts or Svg: no store, no report,
  // and the runner says so instead of failing later.
  QTest::newRow("a results store")
      << QStringList{"--port", "COM1", "--db", "sqlite:C:\\line.db", "check"} << 2
      << "--db: this build keeps no results store: the Qt it was built with has no Qt SQL";
  QTest::newRow("the report") << QStringList{"report", "--db", "sqlite:C:\\line.db"} << 2
                              << "zelmoran-cli report: this build draws no report";
}

// Every row must start and finish without crashing and must write nothing to the module, including
// the COM1 rows, which stop before any port is opened.
void WineWindowsPrograms::runnerExitCodes() {
  QFETCH(QStringList, args);
  QFETCH(int, exitCode);
  QFETCH(QString, output);
  NewlyReceived();
  const CommandResult run =
      wine_->Wine(QStringList{Exe(QStringLiteral("zelmoran-cli.exe"))} + args);
  // This checks started and not crashed, instead of Ok, because nonzero exit codes are expected
  // here.
  QVERIFY(run.started && !run.crashed);
  QCOMPARE(run.exitCode, exitCode);
  // Standard output and standard error are joined because the expected text may appear in either.
  const QString printed = QString::fromUtf8(run.out + run.err);
  QVERIFY2(printed.contains(output), qPrintable(printed));
  QCOMPARE(NewlyReceived(), QByteArray());
}

// Exactly one installer must match the pattern in the Windows build folder. It runs with /S and a
// /D= target folder of C:\Zelmoran, and the listed files must then exist: the programs, the Qt
// libraries, the platform plugin, the C++ runtime and the Start menu shortcut.
void WineWindowsPrograms::installerInstallsSilently() {
  const QStringList installers =
      QDir(WineRig::WindowsBuildDir()).entryList({"zelmoran-*-windows-x64.exe"}, QDir::Files);
  QCOMPARE(installers.size(), 1);
  const CommandResult install = wine_->Wine(
      {WineRig::WindowsPath(WineRig::WindowsBuildDir() + QLatin1Char('/') + installers.first()),
       "/S", "/D=C:\\Zelmoran"});
  QVERIFY2(install.Ok(), install.Summary().constData());
  // The prefix's drive_c directory is the Unix folder behind Wine's C: drive.
  const QString root = wine_->Prefix() + QStringLiteral("/drive_c/");
  for (const char* file :
       {"Zelmoran/zelmoran.exe", "Zelmoran/zelmoran-cli.exe", "Zelmoran/Qt6Core.dll",
        "Zelmoran/Qt6SerialPort.dll", "Zelmoran/Qt6Core5Compat.dll",
        "Zelmoran/platforms/qwindows.dll", "Zelmoran/libstdc++-6.dll",
        "ProgramData/Microsoft/Windows/Start Menu/Programs/Zelmoran/"
        "Zelmoran.lnk"}) {
    QVERIFY2(QFileInfo::exists(root + QString::fromUtf8(file)), file);
  }

  // The installed window starts and shows its caption in the title bar.
  QProcess window;
  wine_->Start(window, {"C:\\Zelmoran\\zelmoran.exe"});
  QVERIFY(window.waitForStarted(10000));
  // The title can take a while to show under Wine, hence the 30 s limit.
  QTRY_VERIFY_WITH_TIMEOUT(wine_->WindowShown(expected::Shown(expected::WindowCaption())), 30000);
  window.kill();
  window.waitForFinished(5000);
  // Starting the window alone must not open the port or write anything to the module.
  QCOMPARE(NewlyReceived(), QByteArray());
}

QTEST_GUILESS_MAIN(WineWindowsPrograms)
#include "wine_windows_programs.moc"
