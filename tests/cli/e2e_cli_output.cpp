// What zelmoran-cli prints, the real binary against simulated modules: with
// --json one object per line naming its port and event, every line checked
// against the schema in the repository by Debian's validator, and the schema
// refusing broken lines; upload progress drawn on a terminal only.

#include "support/cli_expected.h"
#include "support/cli_json_lines.h"
#include "support/cli_rig.h"
#include "support/expected.h"
#include "support/pty_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using zel::test::CliProcess;
using zel::test::PictureBytes;
using zel::test::RecordedModule;
using zel::test::Unmeasured;
using zel::test::WriteFile;
namespace expected = zel::test::cli;
using zel::test::cli::Ok;

class E2eCliOutput : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void jsonLines();
  void progressOnTerminalOnly();
  void schemaVerdicts_data();
  void schemaVerdicts();
  // Last: every line the runs above printed with --json.
  void everyJsonLineMatchesTheSchema();

 private:
  QTemporaryDir dir_;
};

// COMn is mapped as the window maps it, and printed as given; every line is
// one JSON object naming its port and event; every port ends with a result.
void E2eCliOutput::jsonLines() {
  RecordedModule healthy(dir_, "json-healthy");
  RecordedModule noSim(dir_, "json-nosim");
  QVERIFY(healthy.Start({"--no-banner"}));
  QVERIFY(noSim.Start({"--no-banner", "--no-sim"}));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZELMORAN_COM5", healthy.Device());
  CliProcess cli;
  cli.Start({"--json", "--port", "com5", "--port", noSim.Device(), "check"}, env);
  QVERIFY(cli.Finish());
  QCOMPARE(cli.ExitCode(), 1);
  for (const QString& line : cli.Lines()) {
    QVERIFY2(QJsonDocument::fromJson(line.toUtf8()).isObject(), qPrintable(line));
  }

  // The measurements between the events are e2e_cli_records' to check.
  const QList<QJsonObject> good = Unmeasured(cli.JsonOf("com5"));
  QStringList events;
  for (const QJsonObject& o : good) events << o.value("event").toString();
  QCOMPARE(events, (QStringList{"open", "echo-off", "sim", "registration", "signal", "result"}));
  QCOMPARE(good.first().value("device").toString(), healthy.Device());
  QCOMPARE(good.at(2).value("text").toString(), expected::SimPresent());
  QCOMPARE(good.last().value("ok"), QJsonValue(true));
  QCOMPARE(good.last().value("reason").toString(), expected::SignalNormal());
  QCOMPARE(healthy.Received(), expected::EchoOffCommand() + expected::ConnectionTestQueries());

  const QList<QJsonObject> bad = Unmeasured(cli.JsonOf(noSim.Device()));
  QCOMPARE(bad.size(), 4);
  QCOMPARE(bad.at(2).value("event").toString(), QString("sim"));
  QCOMPARE(bad.at(2).value("ok"), QJsonValue(false));
  QCOMPARE(bad.last().value("event").toString(), QString("result"));
  QCOMPARE(bad.last().value("ok"), QJsonValue(false));
  QCOMPARE(bad.last().value("reason").toString(), expected::SimAbsent());
  QCOMPARE(bad.last().value("code"), QJsonValue(1));
}

// Upload progress is drawn on stderr in place, and only when stderr is a
// terminal; stdout keeps one line per event.
void E2eCliOutput::progressOnTerminalOnly() {
  const QString path = WriteFile(dir_, "progress.jpg", PictureBytes(20000, 3));
  RecordedModule module(dir_, "progress");
  QVERIFY(module.Start({"--no-banner"}));

  zel::test::PtyPeer terminal;
  QVERIFY(terminal.Valid());
  CliProcess onTerminal;
  onTerminal.Process().setStandardErrorFile(terminal.SlavePath());
  QVERIFY(onTerminal.Run({"--port", module.Device(), "upload", path}));
  QCOMPARE(onTerminal.ExitCode(), 0);
  const QByteArray drawn = terminal.Read(300);  // all of it is there: the runner has ended
  QVERIFY2(drawn.contains("\r\x1b[K" + module.Device().toUtf8() + " 100%"), drawn.constData());
  QVERIFY(drawn.endsWith("\r\x1b[K"));  // cleared before the result line
  QCOMPARE(onTerminal.LinesOf(module.Device()).last(), Ok(expected::PictureUploaded()));

  CliProcess onPipe;
  QVERIFY(onPipe.Run({"--port", module.Device(), "upload", path}));
  QCOMPARE(onPipe.ExitCode(), 0);
  QCOMPARE(onPipe.Err(), QString());
  QCOMPARE(onPipe.LinesOf(module.Device()), onTerminal.LinesOf(module.Device()));
}

void E2eCliOutput::schemaVerdicts_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("valid");

  // The notice a module says on its own, which these runs do not provoke.
  QTest::newRow("notice") << R"({"port":"COM1","event":"notice","kind":"+CREG","text":"+CREG: 1"})"
                          << true;
  QTest::newRow("notice of a kind no list has")
      << R"({"port":"COM1","event":"notice","kind":"unsolicited","text":"+CREG: 1"})" << false;
  QTest::newRow("notice without its text")
      << R"({"port":"COM1","event":"notice","kind":"echo"})" << false;
  QTest::newRow("notice of no kind")
      << R"({"port":"COM1","event":"notice","text":"RING"})" << false;
  QTest::newRow("no port") << R"({"event":"echo-off","text":"x"})" << false;
  QTest::newRow("unknown event") << R"({"port":"COM1","event":"dance","text":"x"})" << false;
  QTest::newRow("a field no event has")
      << R"({"port":"COM1","event":"echo-off","text":"x","extra":1})" << false;
  QTest::newRow("round 0") << R"({"port":"COM1","event":"echo-off","text":"x","round":0})" << false;
  QTest::newRow("result ok with code 1")
      << R"({"port":"COM1","event":"result","ok":true,"code":1,"reason":"x"})" << false;
  QTest::newRow("identity without its revision")
      << R"({"port":"COM1","event":"identity","text":"x","serial":"1"})" << false;
  QTest::newRow("measurement with limits")
      << R"({"port":"COM1","event":"measurement","text":"x","step":"signal","name":"signal","value":21,"unit":"rssi","low":7,"high":29,"passed":true})"
      << true;
  QTest::newRow("measurement of a text")
      << R"({"port":"COM1","event":"measurement","text":"x","step":"registration","name":"operator","value":"CHINA MOBILE"})"
      << true;
  QTest::newRow("measurement with limits but no verdict")
      << R"({"port":"COM1","event":"measurement","text":"x","step":"signal","name":"signal","value":21,"low":7})"
      << false;
  QTest::newRow("summary of a failure without the first one")
      << R"({"port":"COM1","event":"summary","text":"x","rounds":3,"passed":2,"failed":1,"ok":false,"code":1})"
      << false;
}

// The schema is not an open door: each broken line is refused, by the
// same validator that passes the runner's own lines.
void E2eCliOutput::schemaVerdicts() {
  QFETCH(QString, line);
  QFETCH(bool, valid);
  const QStringList verdicts = zel::test::SchemaVerdicts({line});
  QCOMPARE(verdicts.size(), 1);
  QVERIFY2(verdicts.first().startsWith(valid ? "valid" : "invalid: "),
           qPrintable(verdicts.first()));
}

void E2eCliOutput::everyJsonLineMatchesTheSchema() {
  const QString problems = zel::test::CollectedJsonLinesProblems();
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_GUILESS_MAIN(E2eCliOutput)
#include "e2e_cli_output.moc"
