// What real modules say beyond the codes anybody lists, through the real
// zelmoran-cli and the simulated module, each where it once did harm: a
// vendor's indication before the upload start's OK, a packet-domain event
// between MMS SENDING... and the outcome, three vendor lines before the
// connection test's answers, and a failure the module states (+CME ERROR).
// Each ends as the module meant it, with the lines it said as notices; a
// module that says more than it is asked (notices, its echo back on) changes
// nothing else, and a raw command keeps its own answer.

#include "support/cli_expected.h"
#include "support/cli_json_lines.h"
#include "support/cli_rig.h"
#include "support/expected.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

using zel::test::CliProcess;
using zel::test::PictureBytes;
using zel::test::RecordedModule;
using zel::test::WriteFile;
namespace expected = zel::test::cli;
using zel::test::cli::Failed;
using zel::test::cli::Ok;

class E2eCliModuleWords : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void endsAsTheModuleMeantIt_data();
  void endsAsTheModuleMeantIt();
  void noticesCarryTheirKind();
  void moduleThatSaysMore_data();
  void moduleThatSaysMore();
  void atKeepsItsOwnAnswer();
  // Last: every line the runs above printed with --json.
  void everyJsonLineMatchesTheSchema();

 private:
  QTemporaryDir dir_;
};

void E2eCliModuleWords::endsAsTheModuleMeantIt_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QStringList>("lines");

  const QStringList start = expected::Opened();
  const QStringList upload = start + QStringList{expected::PictureLength() + "3000"};
  QTest::newRow("a vendor's indication before the upload start's OK")
      << QStringList{"--say-before", "AT^MMSUPSTART:\\r\\n+QIND: SMS DONE\\r\\n"} << "upload" << 0
      << upload + QStringList{"+QIND: SMS DONE", "picture sent", expected::PictureUploaded(),
                              Ok(expected::PictureUploaded())};
  QTest::newRow("a packet-domain event before the MMS outcome")
      << QStringList{"--say-before", "MMS SEND OK:\\r\\n+CGEV: ME PDN ACT 1\\r\\n"} << "send" << 0
      << upload + QStringList{"picture sent",         expected::PictureUploaded(),
                              "MMS ordered",          expected::MmsSending(),
                              "+CGEV: ME PDN ACT 1",  expected::MmsSent(),
                              Ok(expected::MmsSent())};
  QTest::newRow("vendor lines before the three answers")
      << QStringList{"--say-before", "AT+ESIMS:\\r\\n+CPIN: READY\\r\\n",
                     "--say-before", "AT+COPS:\\r\\nCall Ready\\r\\n",
                     "--say-before", "AT+CSQ:\\r\\n+ECSQ: 23,99\\r\\n"}
      << "check" << 0
      << start + QStringList{"+CPIN: READY",
                             expected::SimPresent(),
                             "Call Ready",
                             expected::Registered(),
                             "+ECSQ: 23,99",
                             expected::SignalNormal(),
                             Ok(expected::SignalNormal())};
  // SIM not inserted: refused at once, not waited out.
  QTest::newRow("a stated failure to the SIM query")
      << QStringList{"--cme-error-on", "AT+ESIMS:10"} << "check" << 1
      << start + QStringList{"+CME ERROR: 10", Failed(1, "sim: +CME ERROR: 10")};
  QTest::newRow("a stated failure to the upload start")
      << QStringList{"--cme-error-on", "AT^MMSUPSTART:3"} << "upload" << 1
      << upload + QStringList{"+CME ERROR: 3", Failed(1, "upload-start: +CME ERROR: 3")};
}

void E2eCliModuleWords::endsAsTheModuleMeantIt() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QString, command);
  QFETCH(int, exitCode);
  QFETCH(QStringList, lines);

  const QByteArray picture = PictureBytes(3000, 3);
  const QString path = WriteFile(dir_, QTest::currentDataTag() + QStringLiteral(".jpg"), picture);
  QVERIFY(!path.isEmpty());
  RecordedModule module(dir_, QTest::currentDataTag());
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  QStringList job{command};
  if (command != "check") job << path;
  if (command == "send")
    job << "--to"
        << "13800138000";
  CliProcess cli;
  QElapsedTimer clock;
  clock.start();
  // A time limit far beyond the run: a failure must come from the answer.
  QVERIFY(cli.Run(QStringList{"--timeout", "20", "--port", module.Device()} + job));
  QCOMPARE(cli.LinesOf(module.Device()), lines);
  QCOMPARE(cli.ExitCode(), exitCode);
  QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
  if (exitCode == 0 && command != "check") QCOMPARE(module.Picture(), picture);
}

// In JSON each notice names its kind: the one it is known by, or "other".
void E2eCliModuleWords::noticesCarryTheirKind() {
  RecordedModule module(dir_, "kinds");
  QVERIFY(
      module.Start({"--no-banner", "--say-before",
                    "AT+ESIMS:\\r\\n+CPIN: READY\\r\\n\\r\\n+XYZ: 7\\r\\n\\r\\nCall Ready\\r\\n"}));
  CliProcess cli;
  QVERIFY(cli.Run({"--json", "--port", module.Device(), "check"}));
  QCOMPARE(cli.ExitCode(), 0);
  QStringList notices;
  for (const QJsonObject& o : cli.JsonOf(module.Device())) {
    if (o.value("event").toString() != "notice") continue;
    notices << o.value("kind").toString() + " " + o.value("text").toString();
  }
  QCOMPARE(notices, (QStringList{"+CPIN +CPIN: READY", "other +XYZ: 7", "Call Ready Call Ready"}));
}

void E2eCliModuleWords::moduleThatSaysMore_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("notices");
  QTest::addColumn<int>("echoes");
  // Seeds whose draws put a notice among the replies themselves: the notices
  // that come on their own, at moments, cannot be counted on, for a fast job
  // may end before the first of them is due.
  QTest::newRow("check, notices") << QStringList{"--notices", "21"} << "check" << true << 0;
  QTest::newRow("send, notices") << QStringList{"--notices", "9"} << "send" << true << 0;
  // The three queries; the upload start, its end and the send command.
  QTest::newRow("check, echo back") << QStringList{"--echo-after-restart"} << "check" << false << 3;
  QTest::newRow("send, echo back") << QStringList{"--echo-after-restart"} << "send" << false << 3;
  QTest::newRow("send, both") << QStringList{"--notices", "8", "--echo-after-restart"} << "send"
                              << true << 3;
}

// What the module says on its own comes as notice events; the job's other
// events, its result and the bytes on the line are those of a quiet module.
void E2eCliModuleWords::moduleThatSaysMore() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QString, command);
  QFETCH(bool, notices);
  QFETCH(int, echoes);
  const QByteArray picture = PictureBytes(8000, 5);
  QVERIFY(!picture.isEmpty());
  const QString path = WriteFile(dir_, QTest::currentDataTag() + QStringLiteral(".jpg"), picture);
  RecordedModule module(dir_, QTest::currentDataTag());
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess cli;
  const QStringList job =
      command == "check" ? QStringList{"check"} : QStringList{"send", path, "--to", "13800138000"};
  QVERIFY(cli.Run(QStringList{"--json", "--port", module.Device()} + job));
  QCOMPARE(cli.ExitCode(), 0);

  QStringList events;
  int noticesSeen = 0, echoesSeen = 0;
  for (const QJsonObject& o : cli.JsonOf(module.Device())) {
    const QString event = o.value("event").toString();
    if (event != "notice") {
      if (event != "progress" && event != "measurement") events << event;
      continue;
    }
    const QString kind = o.value("kind").toString();
    QVERIFY2(!kind.isEmpty(), "a notice without its kind");
    (kind == "echo" ? echoesSeen : noticesSeen)++;
  }
  const QByteArray send = expected::MmsSendPrefix() + "13800138000\r\n";
  if (command == "check") {
    QCOMPARE(events, (QStringList{"open", "echo-off", "sim", "registration", "signal", "result"}));
    QCOMPARE(module.Received(), expected::EchoOffCommand() + expected::ConnectionTestQueries());
  } else {
    QCOMPARE(events, (QStringList{"open", "echo-off", "upload-start", "upload-end", "uploaded",
                                  "mms-ordered", "mms-sending", "mms-sent", "result"}));
    QCOMPARE(module.Picture(), picture);
    QCOMPARE(module.Received(), expected::EchoOffCommand() + expected::UploadStartCommand() +
                                    picture + expected::UploadEndCommand() + send);
  }
  qInfo("notices %d, echoes %d", noticesSeen, echoesSeen);
  QCOMPARE(noticesSeen > 0, notices);
  QCOMPARE(echoesSeen, echoes);
}

// A raw command's own information line is its reply; a notice among its
// lines is a notice event and no part of the reply.
void E2eCliModuleWords::atKeepsItsOwnAnswer() {
  RecordedModule module(dir_, "at-own-answer");
  QVERIFY(module.Start({"--no-banner", "--silent-on", "AT+CREG"}));
  CliProcess cli;
  cli.Start({"--port", module.Device(), "at", "AT+CREG?"});
  QVERIFY(module.Sim().WaitForEvent("cmd AT+CREG?"));
  module.Sim().Command("say \\r\\n+CIEV: 2,3\\r\\n\\r\\n+CREG: 0,1\\r\\n\\r\\nOK\\r\\n");
  QVERIFY(cli.Finish());
  QCOMPARE(cli.LinesOf(module.Device()), (QStringList{expected::Connected(), expected::EchoOff(),
                                                      "+CIEV: 2,3", "+CREG: 0,1", "OK", Ok("OK")}));
  QCOMPARE(cli.ExitCode(), 0);
}

void E2eCliModuleWords::everyJsonLineMatchesTheSchema() {
  const QString problems = zel::test::CollectedJsonLinesProblems();
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_GUILESS_MAIN(E2eCliModuleWords)
#include "e2e_cli_module_words.moc"
