// Every command of zelmoran-cli, the real binary against a real simulated
// module over a pseudo-terminal: what it prints, its exit code, and the
// bytes the module received, byte for byte.

#include "support/cli_expected.h"
#include "support/cli_rig.h"
#include "support/expected.h"

#include <QtTest>

using zel::test::CliProcess;
using zel::test::PictureBytes;
using zel::test::RecordedModule;
using zel::test::WriteFile;
namespace expected = zel::test::cli;
using zel::test::cli::Failed;
using zel::test::cli::Ok;

// Each data-driven case starts a fresh simulated module whose record is named by the row's data
// tag, runs the real CLI against its device, and compares the printed lines, the exit code and the
// exact bytes the module received.
class E2eCliCommands : public QObject {
  Q_OBJECT

 private slots:
  // dir_ holds the module records and picture files of every row; without it no case can run.
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void check_data();
  void check();
  void at_data();
  void at();
  void rate_data();
  void rate();
  void uploadAndSend_data();
  void uploadAndSend();
  void badInputWritesNothing_data();
  void badInputWritesNothing();
  void portCannotOpen();
  void hangUpMidUpload();
  void pictureChangedWhileSent();

 private:
  QTemporaryDir dir_;
};

void E2eCliCommands::check_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QStringList>("cliArgs");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QByteArray>("received");

  // Opened() is the pair of lines that at() checks at the head of every run; echoOff is the first
  // thing the module receives on each row that opens the port.
  const QStringList start = expected::Opened();
  const QByteArray echoOff = expected::EchoOffCommand();
  // A healthy module passes every step: exit 0, and the module receives the echo-off plus the
  // whole series of connection-test queries.
  QTest::newRow("healthy") << QStringList{} << QStringList{} << 0
                           << start + QStringList{expected::SimPresent(), expected::Registered(),
                                                  expected::SignalNormal(),
                                                  Ok(expected::SignalNormal())}
                           << echoOff + expected::ConnectionTestQueries();
  // The test stops at the first failing answer. With no SIM, only the SIM query follows the
  // echo-off. When the module is not registered, the SIM and operator queries do. A weak signal
  // fails last, so all the queries were sent.
  QTest::newRow("no SIM") << QStringList{"--no-sim"} << QStringList{} << 1
                          << start + QStringList{expected::SimAbsent(),
                                                 Failed(1, expected::SimAbsent())}
                          << echoOff + QByteArray("AT+ESIMS?\r\n");
  QTest::newRow("not registered") << QStringList{"--unregistered"} << QStringList{} << 1
                                  << start + QStringList{expected::SimPresent(),
                                                         expected::NotRegistered(),
                                                         Failed(1, expected::NotRegistered())}
                                  << echoOff + QByteArray("AT+ESIMS?\r\nAT+COPS?\r\n");
  QTest::newRow("weak signal") << QStringList{"--csq", "5"} << QStringList{} << 1
                               << start + QStringList{expected::SimPresent(),
                                                      expected::Registered(),
                                                      expected::SignalAbnormal(),
                                                      Failed(1, expected::SignalAbnormal())}
                               << echoOff + expected::ConnectionTestQueries();
  // The module's echo stays on: its echo of the command comes first.
  QTest::newRow("ERROR to the echo-off")
      << QStringList{"--error-on", "ATE0"} << QStringList{} << 1
      << QStringList{expected::Connected(), "ERROR", Failed(1, "echo-off: ERROR")} << echoOff;
  // An ERROR answer fails with exit 1, and the failure names the step, here "sim".
  QTest::newRow("ERROR to the SIM query")
      << QStringList{"--error-on", "AT+ESIMS"} << QStringList{} << 1
      << start + QStringList{"ERROR", Failed(1, "sim: ERROR")}
      << echoOff + QByteArray("AT+ESIMS?\r\n");
  // --timeout 0.5 keeps the wait short. A missing reply gives exit 4, with a message naming what
  // was awaited. The bytes stop at the operator query, because nothing is sent after the silence.
  QTest::newRow("silent after the operator query")
      << QStringList{"--silent-on", "AT+COPS"} << QStringList{"--timeout", "0.5"} << 4
      << start + QStringList{expected::SimPresent(),
                             Failed(4, "no reply within 0.5 s (awaiting the registration answer)")}
      << echoOff + QByteArray("AT+ESIMS?\r\nAT+COPS?\r\n");
  // When even the echo-off gets no reply, only the connected line comes before the timeout
  // failure.
  QTest::newRow("silent module")
      << QStringList{"--silent"} << QStringList{"--timeout", "0.5"} << 4
      << QStringList{expected::Connected(),
                     Failed(4, "no reply within 0.5 s (awaiting the echo-off confirmation)")}
      << echoOff;
}

void E2eCliCommands::check() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QStringList, cliArgs);
  QFETCH(int, exitCode);
  QFETCH(QStringList, lines);
  QFETCH(QByteArray, received);

  // A record per data tag keeps the rows' received bytes apart in the one shared folder.
  RecordedModule module(dir_, QTest::currentDataTag());
  // Appends to this row's fetched copy of the arguments, so every row's module runs with
  // --no-banner.
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess cli;
  QVERIFY(cli.Run(QStringList{"--port", module.Device()} + cliArgs + QStringList{"check"}));
  QCOMPARE(cli.LinesOf(module.Device()), lines);
  QCOMPARE(cli.ExitCode(), exitCode);
  // Compared byte for byte, line endings included.
  QCOMPARE(module.Received(), received);
}

void E2eCliCommands::at_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QStringList>("command");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QStringList>("replyLines");
  QTest::addColumn<QByteArray>("sent");

  // The sent column holds only the command's own bytes; at() puts the echo-off command in front of
  // them.
  QTest::newRow("signal query") << QStringList{} << QStringList{"AT+CSQ"} << 0
                                << QStringList{expected::SignalAnswerLine(), "OK"}
                                << QByteArray("AT+CSQ\r\n");
  QTest::newRow("answered with ERROR")
      << QStringList{"--error-on", "AT+CSQ"} << QStringList{"AT+CSQ"} << 1 << QStringList{"ERROR"}
      << QByteArray("AT+CSQ\r\n");
  QTest::newRow("bare AT") << QStringList{} << QStringList{"AT"} << 0 << QStringList{"OK"}
                           << QByteArray("AT\r\n");
  // Words after "at" make one command; this module supports no such command.
  QTest::newRow("words joined, unsupported")
      << QStringList{} << QStringList{"AT+CMGF=1", "x"} << 1 << QStringList{"ERROR"}
      << QByteArray("AT+CMGF=1 x\r\n");
}

void E2eCliCommands::at() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QStringList, command);
  QFETCH(int, exitCode);
  QFETCH(QStringList, replyLines);
  QFETCH(QByteArray, sent);

  RecordedModule module(dir_, QTest::currentDataTag());
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess cli;
  QVERIFY(cli.Run(QStringList{"--port", module.Device(), "at"} + command));
  const QStringList lines = cli.LinesOf(module.Device());
  // The layout is the two opening lines, then the module's reply lines, then exactly one more
  // line, whose text is not compared here.
  QCOMPARE(lines.mid(0, 2), expected::Opened());
  QCOMPARE(lines.mid(2, replyLines.size()), replyLines);
  QCOMPARE(lines.size(), replyLines.size() + 3);
  // The exit code follows the reply: OK gives 0, ERROR gives 1.
  QCOMPARE(cli.ExitCode(), exitCode);
  QCOMPARE(module.Received(), expected::EchoOffCommand() + sent);
}

void E2eCliCommands::rate_data() {
  QTest::addColumn<QString>("lineRate");
  QTest::addColumn<QString>("switchTo");
  QTest::addColumn<QString>("words");
  QTest::addColumn<QByteArray>("sent");

  // The module and the CLI both start at lineRate, and the CLI switches to the other rate. For
  // example, "to 115200" opens at 9600 and sends the 115200 command.
  QTest::newRow("to 115200") << "9600"
                             << "115200" << expected::Rate115200Set()
                             << expected::Rate115200Command();
  QTest::newRow("back to 9600") << "115200"
                                << "9600" << expected::Rate9600Set() << expected::Rate9600Command();
}

void E2eCliCommands::rate() {
  QFETCH(QString, lineRate);
  QFETCH(QString, switchTo);
  QFETCH(QString, words);
  QFETCH(QByteArray, sent);

  RecordedModule module(dir_, QTest::currentDataTag());
  QVERIFY(module.Start({"--no-banner", "--rate", lineRate}));
  CliProcess cli;
  QVERIFY(cli.Run({"--port", module.Device(), "--rate", lineRate, "rate", switchTo}));
  // The confirmation appears twice: as the step's own line, and wrapped by Ok() as the result.
  QCOMPARE(cli.LinesOf(module.Device()),
           (QStringList{expected::Connected(), expected::EchoOff(), words, Ok(words)}));
  QCOMPARE(cli.ExitCode(), 0);
  QCOMPARE(module.Received(), expected::EchoOffCommand() + sent);
  // Beyond the bytes sent, the simulator must report that it really changed its line rate.
  QVERIFY(module.Sim().WaitForEvent(QByteArray("rate ") + switchTo.toLatin1()));
}

void E2eCliCommands::uploadAndSend_data() {
  QTest::addColumn<qsizetype>("size");
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QStringList>("job");  // PICTURE is put after the command word
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QStringList>("tail");  // the lines after the upload's
  QTest::addColumn<QByteArray>("sendCommand");

  const QStringList uploaded = {expected::PictureUploaded(), Ok(expected::PictureUploaded())};
  // Three sizes for the upload: 5000 spans several chunks plus a tail, 100 stays below one chunk,
  // and 99999 is the largest picture accepted. The bad-input row of 100000 bytes is rejected as
  // too large.
  QTest::newRow("upload, chunks and a tail")
      << qsizetype(5000) << QStringList{} << QStringList{"upload"} << 0 << uploaded << QByteArray();
  QTest::newRow("upload, below one chunk")
      << qsizetype(100) << QStringList{} << QStringList{"upload"} << 0 << uploaded << QByteArray();
  QTest::newRow("upload, the largest") << qsizetype(99999) << QStringList{} << QStringList{"upload"}
                                       << 0 << uploaded << QByteArray();
  // After the upload, the send command lists the recipients as given and then the title after a
  // ";". The row without a title (below) ends the recipients with "\r\n" straight away.
  QTest::newRow("send with a title")
      << qsizetype(3000) << QStringList{}
      << QStringList{"send", "--to", "13800138000,a@b.cn", "--title", "周报"} << 0
      << QStringList{expected::PictureUploaded(), "MMS ordered", expected::MmsSending(),
                     expected::MmsSent(), Ok(expected::MmsSent())}
      << expected::MmsSendPrefix() + QByteArray("13800138000,a@b.cn;\xD6\xDC\xB1\xA8\r\n");
  // --mms-result fail makes the module report the MMS as failed. The upload has still completed,
  // and the job exits 1.
  QTest::newRow("send without a title, failed")
      << qsizetype(600) << QStringList{"--mms-result", "fail"}
      << QStringList{"send", "--to", "13800138000"} << 1
      << QStringList{expected::PictureUploaded(), "MMS ordered", expected::MmsSending(),
                     expected::MmsFailed(), Failed(1, expected::MmsFailed())}
      << expected::MmsSendPrefix() + QByteArray("13800138000\r\n");
}

void E2eCliCommands::uploadAndSend() {
  QFETCH(qsizetype, size);
  QFETCH(QStringList, moduleArgs);
  QFETCH(QStringList, job);
  QFETCH(int, exitCode);
  QFETCH(QStringList, tail);
  QFETCH(QByteArray, sendCommand);

  // An empty picture means the file could not be generated, not a test of empty input.
  const QByteArray picture = PictureBytes(size);
  QVERIFY(!picture.isEmpty());
  const QString path = WriteFile(dir_, QTest::currentDataTag() + QStringLiteral(".jpg"), picture);
  QVERIFY(!path.isEmpty());
  // Puts the picture's path right after the command word: {"send", "--to", ...} becomes {"send",
  // path, "--to", ...}.
  job.insert(1, path);

  RecordedModule module(dir_, QTest::currentDataTag());
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess cli;
  QVERIFY(cli.Run(QStringList{"--port", module.Device()} + job));
  // Every job opens the same way: connected, echo off, the measured length (for example "…5000"),
  // then the line saying the picture went out.
  const QStringList head = {expected::Connected(), expected::EchoOff(),
                            expected::PictureLength() + QString::number(size), "picture sent"};
  QCOMPARE(cli.LinesOf(module.Device()), head + tail);
  QCOMPARE(cli.ExitCode(), exitCode);
  // The module must hold the picture exactly. On the wire, the raw picture bytes come between the
  // upload start and end commands, and any send command follows them.
  QCOMPARE(module.Picture(), picture);
  QCOMPARE(module.Received(), expected::EchoOffCommand() + expected::UploadStartCommand() +
                                  picture + expected::UploadEndCommand() + sendCommand);
}

// Each row is input the CLI rejects before touching the line. The row names the fragment its
// stderr must contain.
void E2eCliCommands::badInputWritesNothing_data() {
  QTest::addColumn<QStringList>("args");  // after --port DEV; PICTURE and BIG stand for files
  QTest::addColumn<QString>("message");   // part of what stderr says

  QTest::newRow("unknown option") << QStringList{"--bogus", "check"} << "bogus";
  QTest::newRow("no command") << QStringList{} << "no command";
  QTest::newRow("unknown command") << QStringList{"dance"} << "unknown command dance";
  QTest::newRow("check with an argument") << QStringList{"check", "now"} << "usage";
  QTest::newRow("missing picture")
      << QStringList{"upload", "/nonexistent/p.jpg"} << "no such picture";
  QTest::newRow("picture of 100000 bytes")
      << QStringList{"upload", "BIG"} << expected::PictureTooLarge();
  QTest::newRow("recipients with a dash")
      << QStringList{"send", "PICTURE", "--to", "138-0013-8000"} << expected::InvalidRecipients();
  QTest::newRow("empty recipients")
      << QStringList{"send", "PICTURE", "--to", ""} << expected::InvalidRecipients();
  QTest::newRow("no recipients") << QStringList{"send", "PICTURE"} << "--to";
  QTest::newRow("title the module cannot carry")
      << QStringList{"send", "PICTURE", "--to", "10086", "--title", "😀"} << "标题";
  QTest::newRow("recipients on check") << QStringList{"--to", "10086", "check"} << "belong to send";
  QTest::newRow("rate 4800") << QStringList{"rate", "4800"} << "9600 or 115200";
  QTest::newRow("at without a command") << QStringList{"at"} << "usage";
  QTest::newRow("bad --rate") << QStringList{"--rate", "fast", "check"} << "--rate";
  QTest::newRow("bad --timeout") << QStringList{"--timeout", "0", "check"} << "--timeout";
  QTest::newRow("--repeat 0") << QStringList{"--repeat", "0", "check"} << "--repeat";
  QTest::newRow("--junit into a missing folder")
      << QStringList{"--junit", "/nonexistent/report.xml", "check"}
      << "no folder for the JUnit report";
}

void E2eCliCommands::badInputWritesNothing() {
  QFETCH(QStringList, args);
  QFETCH(QString, message);

  // PICTURE is a valid 500-byte file. BIG has 100000 bytes, one more than the largest size
  // accepted by the upload rows.
  const QString picture = WriteFile(dir_, "small.jpg", PictureBytes(500));
  const QString big = WriteFile(dir_, "big.jpg", PictureBytes(100000, 7));
  QVERIFY(!picture.isEmpty() && !big.isEmpty());
  // The anchored patterns replace only whole arguments that are exactly a placeholder, never text
  // inside another argument.
  args.replaceInStrings(QRegularExpression("^PICTURE$"), picture);
  args.replaceInStrings(QRegularExpression("^BIG$"), big);

  RecordedModule module(dir_, QTest::currentDataTag());
  QVERIFY(module.Start({"--no-banner"}));
  CliProcess cli;
  // --port is given twice on every row; the check is only that each row's own message shows up.
  QVERIFY(cli.Run(QStringList{"--port", module.Device(), "--port", module.Device()} + args));
  // Exit code 2 marks rejected input on every row, while stdout stays empty.
  QCOMPARE(cli.ExitCode(), 2);
  QVERIFY2(cli.Err().contains(message), qPrintable(cli.Err()));
  QCOMPARE(cli.Lines(), QStringList());
  // The simulator never saw an open, so the rejection happened before the port was touched, and
  // the module received no byte.
  QVERIFY(!module.Sim().Events().contains("open"));
  QCOMPARE(module.Received(), QByteArray());
}

// No module is started. A path with no device behind it must fail with exit 3 and a single line
// that repeats the path inside the standard no-such-device text.
void E2eCliCommands::portCannotOpen() {
  CliProcess cli;
  QVERIFY(cli.Run({"--port", "/nonexistent/ttyX", "check"}));
  QCOMPARE(cli.ExitCode(), 3);
  const QStringList lines = cli.LinesOf("/nonexistent/ttyX");
  QCOMPARE(lines.size(), 1);
  QCOMPARE(lines.first(), Failed(3, expected::OpenFailed() + ": " +
                                        zel::expected::open_failure::kNoSuchDeviceByPath.arg(
                                            "/nonexistent/ttyX")));
}

void E2eCliCommands::hangUpMidUpload() {
  const QString path = WriteFile(dir_, "hangup.jpg", PictureBytes(20000));
  RecordedModule module(dir_, "hangup");
  // The simulator's --hangup-after 3000 ends the line while the 20000-byte upload is still under
  // way.
  QVERIFY(module.Start({"--no-banner", "--hangup-after", "3000"}));
  CliProcess cli;
  QVERIFY(cli.Run({"--port", module.Device(), "upload", path}));
  // The loss replaces any success line: the job fails with exit 3 and the disconnected text.
  QCOMPARE(cli.LinesOf(module.Device()),
           (QStringList{expected::Connected(), expected::EchoOff(),
                        expected::PictureLength() + "20000", Failed(3, expected::Disconnected())}));
  QCOMPARE(cli.ExitCode(), 3);
  // The line is gone before the picture is finished, so the module never receives the upload end
  // command.
  QVERIFY(!module.Received().contains(expected::UploadEndCommand()));
}

// The picture shrinks after the runner measured it and before the module's
// OK lets it stream: the bytes there are sent, the end command goes out,
// and the job fails with its own exit code, never 0.
void E2eCliCommands::pictureChangedWhileSent() {
  QByteArray picture = PictureBytes(3000, 9);
  // Nothing in it that a module out of upload mode takes for a command.
  picture.replace('A', 'B').replace('a', 'b');
  const QString path = WriteFile(dir_, "shrinking.jpg", picture);
  RecordedModule module(dir_, "shrinking");
  // Holding back the answer to the upload start leaves a window, after the runner has measured the
  // file, in which the test can shrink it.
  QVERIFY(module.Start({"--no-banner", "--silent-on", "AT^MMSUPSTART"}));
  CliProcess cli;
  // Start, not Run: the test has to act while the CLI is waiting, and Finish then collects its
  // result.
  cli.Start({"--port", module.Device(), "upload", path});
  QVERIFY(module.Sim().WaitForEvent("cmd AT^MMSUPSTART"));
  // Cuts the file to its first 1000 bytes, after the 3000-byte length was already printed.
  QVERIFY(!WriteFile(dir_, "shrinking.jpg", picture.left(1000)).isEmpty());
  // Makes the simulator send the OK it held back, which lets the runner stream whatever the file
  // now holds.
  module.Sim().Command("say \\r\\nOK\\r\\n");
  QVERIFY(cli.Finish());
  // The length line still shows the measured 3000. The result reports 1000 bytes sent of 3000
  // expected, with the picture-changed exit code 6.
  QCOMPARE(cli.LinesOf(module.Device()),
           (QStringList{expected::Connected(), expected::EchoOff(),
                        expected::PictureLength() + "3000", expected::PictureChanged(),
                        Failed(6, expected::PictureChangedResult(1000, 3000))}));
  QCOMPARE(cli.ExitCode(), 6);
  // The job ends once the end command is handed to the port, not once the
  // module has read it: its record fills in as the module reads.
  QTRY_COMPARE(module.Received(), expected::EchoOffCommand() + expected::UploadStartCommand() +
                                      picture.left(1000) + expected::UploadEndCommand());
}

// A test main with no GUI: the CLI process and the simulated module need no window.
QTEST_GUILESS_MAIN(E2eCliCommands)
#include "e2e_cli_commands.moc"
