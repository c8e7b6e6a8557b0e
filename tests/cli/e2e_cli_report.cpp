// What a production line takes from zelmoran-cli, the real binary against
// simulated modules over pseudo-terminals: the JUnit XML report (read by
// Python's XML parser, not Qt's) with each module's identity, a report that
// cannot be written (a file-size limit), the burn-in rounds (--repeat), and
// every JSON line checked against the schema in the repository by Debian's
// validator.

#include "support/cli_expected.h"
#include "support/cli_json_lines.h"
#include "support/cli_rig.h"
#include "support/junit_rules.h"
#include "support/record_text.h"
#include "support/xml_tree.h"

#include <QtTest>

#include <sys/resource.h>
#include <csignal>

using zel::test::CliProcess;
using zel::test::EventNames;
using zel::test::RecordedModule;
using zel::test::Unmeasured;
using zel::test::XmlElement;
namespace expected = zel::test::cli;
using zel::test::cli::Failed;
using zel::test::cli::InRound;
using zel::test::cli::Ok;

namespace {

// The entries of a conversation record in system-out with tag `tag`, as
// UTF-8 text (their payloads).
QStringList RecordPayloads(const XmlElement& suite, char tag) {
  QByteArray text = suite.First("system-out").text.toUtf8();
  if (text.endsWith('\n')) text.chop(1);
  QStringList payloads;
  for (const QByteArray& p : zel::test::record::PayloadsOf(text.split('\n'), tag)) {
    payloads << QString::fromUtf8(p);
  }
  return payloads;
}

QMap<QString, QString> Properties(const XmlElement& suite) {
  QMap<QString, QString> properties;
  for (const XmlElement& p : suite.First("properties").All("property")) {
    properties[p.attributes.value("name")] = p.attributes.value("value");
  }
  return properties;
}

}  // namespace

class E2eCliReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void threePortsReportAndIdentity();
  void reportNotWritten_data();
  void reportNotWritten();
  void repeatFailsTheSecondRoundOnly();
  // Last: every line the runs above printed with --json.
  void everyJsonLineMatchesTheSchema();

 private:
  QTemporaryDir dir_;
};

// One good module, one without a SIM (answering its identity after the
// command's name), one silent: the report's counts, its cases in the order
// the ports were given, their outcomes, identities and conversations.
void E2eCliReport::threePortsReportAndIdentity() {
  RecordedModule good(dir_, "three-good"), noSim(dir_, "three-nosim"), silent(dir_, "three-silent");
  QVERIFY(good.Start({"--no-banner"}));
  QVERIFY(noSim.Start({"--no-banner", "--no-sim", "--identity-prefixed", "--imei",
                       "356938035643809", "--revision", "R7 build 12"}));
  QVERIFY(silent.Start({"--silent"}));
  const QString report = dir_.filePath("three.xml");
  CliProcess cli;
  QVERIFY(cli.Run({"--json", "--identify", "--junit", report, "--timeout", "1", "--port",
                   good.Device(), "--port", noSim.Device(), "--port", silent.Device(), "check"}));
  QCOMPARE(cli.ExitCode(), 4);
  QCOMPARE(cli.Err(), QString());

  // The identities in the JSON lines: an identity event after echo-off, and
  // on the result; a module never asked is unknown.
  const QList<QJsonObject> goodLines = Unmeasured(cli.JsonOf(good.Device()));
  QCOMPARE(EventNames(goodLines), (QStringList{"open", "echo-off", "identity", "sim",
                                               "registration", "signal", "result"}));
  for (const QJsonObject& o : {goodLines.at(2), goodLines.last()}) {
    QCOMPARE(o.value("serial").toString(), expected::ModsimImei());
    QCOMPARE(o.value("revision").toString(), expected::ModsimRevision());
  }
  const QList<QJsonObject> noSimLines = Unmeasured(cli.JsonOf(noSim.Device()));
  QCOMPARE(EventNames(noSimLines), (QStringList{"open", "echo-off", "identity", "sim", "result"}));
  for (const QJsonObject& o : {noSimLines.at(2), noSimLines.last()}) {
    QCOMPARE(o.value("serial").toString(), QString("356938035643809"));
    QCOMPARE(o.value("revision").toString(), QString("R7 build 12"));
  }
  const QList<QJsonObject> silentLines = Unmeasured(cli.JsonOf(silent.Device()));
  QCOMPARE(EventNames(silentLines), (QStringList{"open", "result"}));
  QCOMPARE(silentLines.last().value("serial").toString(), expected::Unknown());
  QCOMPARE(silentLines.last().value("revision").toString(), expected::Unknown());

  const QByteArray identity = expected::SerialNumberQuery() + expected::RevisionQuery();
  QCOMPARE(good.Received(),
           expected::EchoOffCommand() + identity + expected::ConnectionTestQueries());
  QCOMPARE(noSim.Received(), expected::EchoOffCommand() + identity + QByteArray("AT+ESIMS?\r\n"));

  QString error;
  const XmlElement root = zel::test::ReadXml(report, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  const QStringList problems = zel::test::JunitRuleProblems(root);
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  QCOMPARE(root.attributes.value("name"), QString("zelmoran-cli check"));
  QCOMPARE(root.attributes.value("tests"), QString("18"));
  QCOMPARE(root.attributes.value("failures"), QString("1"));
  QCOMPARE(root.attributes.value("errors"), QString("1"));
  bool timeOk = false;
  const double runTime = root.attributes.value("time").toDouble(&timeOk);
  QVERIFY(timeOk);
  QCOMPARE(root.ChildTags(), (QStringList{"testsuite", "testsuite", "testsuite"}));

  const QList<XmlElement> suites = root.All("testsuite");
  const QStringList ports = {good.Device(), noSim.Device(), silent.Device()};
  const QStringList steps = {"open", "echo-off", "identity", "sim", "registration", "signal"};
  for (int i = 0; i < 3; ++i) {
    const XmlElement& suite = suites[i];
    QCOMPARE(suite.attributes.value("name"), ports[i]);
    QCOMPARE(suite.attributes.value("tests"), QString("6"));
    QCOMPARE(suite.attributes.value("hostname"), QSysInfo::machineHostName());
    QVERIFY(QDateTime::fromString(suite.attributes.value("timestamp"), Qt::ISODate).isValid());
    const double time = suite.attributes.value("time").toDouble(&timeOk);
    QVERIFY(timeOk && time > 0 && time <= runTime);
    QStringList names;
    for (const XmlElement& testCase : suite.All("testcase")) {
      names << testCase.attributes.value("name");
      QCOMPARE(testCase.attributes.value("classname"), ports[i]);
    }
    QCOMPARE(names, steps);
    QCOMPARE(suite.ChildTags().first(), QString("properties"));
    QCOMPARE(suite.ChildTags().last(), QString("system-out"));
  }
  // The silent port waited its one second for the echo-off confirmation.
  QVERIFY2(suites[2].attributes.value("time").toDouble() >= 1.0,
           qPrintable(suites[2].attributes.value("time")));

  QMap<QString, QString> good0 = Properties(suites[0]);
  QCOMPARE(good0.value("serial"), expected::ModsimImei());
  QCOMPARE(good0.value("revision"), expected::ModsimRevision());
  QCOMPARE(good0.value("station"), QSysInfo::machineHostName());
  QCOMPARE(good0.value("outcome"), QString("pass"));
  QCOMPARE(good0.value("signal"), QString("23 rssi"));
  QCOMPARE(good0.value("signal_dbm"), QString("-67 dBm"));
  QCOMPARE(good0.value("operator"), QString("CHINA MOBILE"));
  QCOMPARE(good0.value("sim"), QString("1"));
  QVERIFY(good0.contains("signal.duration"));
  for (const XmlElement& testCase : suites[0].All("testcase"))
    QCOMPARE(testCase.ChildTags(), QStringList());
  // The port's conversation: what the host wrote, and the monitor's lines.
  QCOMPARE(RecordPayloads(suites[0], '>'),
           (QStringList{"ATE0\\x0D\\x0A", "AT+CGSN\\x0D\\x0A", "AT+CGMR\\x0D\\x0A",
                        "AT+ESIMS?\\x0D\\x0A", "AT+COPS?\\x0D\\x0A", "AT+CSQ\\x0D\\x0A"}));
  QVERIFY(RecordPayloads(suites[0], '|').contains(expected::SignalNormal()));
  QVERIFY(!RecordPayloads(suites[0], '<').isEmpty());

  const QList<XmlElement> noSimCases = suites[1].All("testcase");
  QCOMPARE(noSimCases[3].ChildTags(), QStringList{"failure"});
  QCOMPARE(noSimCases[3].First("failure").attributes.value("message"), expected::SimAbsent());
  QCOMPARE(noSimCases[3].First("failure").attributes.value("type"), QString("sim-missing"));
  QCOMPARE(noSimCases[4].ChildTags(), QStringList{"skipped"});
  QCOMPARE(noSimCases[5].ChildTags(), QStringList{"skipped"});
  QCOMPARE(Properties(suites[1]).value("serial"), QString("356938035643809"));
  QCOMPARE(Properties(suites[1]).value("revision"), QString("R7 build 12"));
  QCOMPARE(Properties(suites[1]).value("failure_code"), QString("sim-missing"));
  QCOMPARE(RecordPayloads(suites[1], '>'),
           (QStringList{"ATE0\\x0D\\x0A", "AT+CGSN\\x0D\\x0A", "AT+CGMR\\x0D\\x0A",
                        "AT+ESIMS?\\x0D\\x0A"}));
  QVERIFY(RecordPayloads(suites[1], '|').contains(expected::SimAbsent()));

  const QString silence = "no reply within 1 s (awaiting the echo-off confirmation)";
  const QList<XmlElement> silentCases = suites[2].All("testcase");
  QCOMPARE(silentCases[1].ChildTags(), QStringList{"error"});
  QCOMPARE(silentCases[1].First("error").attributes.value("message"), silence);
  QCOMPARE(silentCases[1].First("error").attributes.value("type"), QString("timeout"));
  QCOMPARE(Properties(suites[2]).value("serial"), expected::Unknown());
  QCOMPARE(Properties(suites[2]).value("revision"), expected::Unknown());
  // The silent module said nothing: the echo-off command is all there is.
  QCOMPARE(RecordPayloads(suites[2], '>'), QStringList{"ATE0\\x0D\\x0A"});
  QCOMPARE(RecordPayloads(suites[2], '<'), QStringList());
}

void E2eCliReport::reportNotWritten_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("closing");

  QTest::newRow("the run succeeded: 5") << QStringList{} << 5 << Ok(expected::SignalNormal());
  QTest::newRow("a module failed: its 1 stands")
      << QStringList{"--no-sim"} << 1 << Failed(1, expected::SimAbsent());
}

// A disk that fills up, played by a file-size limit on the runner (with
// SIGXFSZ ignored, so a write past it fails with EFBIG instead of killing
// it): the run's result is printed and its exit code stays the run's own
// unless that was 0; the report it replaced stays whole, and no temporary
// file is left behind.
void E2eCliReport::reportNotWritten() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(int, exitCode);
  QFETCH(QString, closing);

  const QString folder = dir_.filePath(QStringLiteral("full-") + QTest::currentDataTag());
  QVERIFY(QDir().mkpath(folder));
  const QString report = folder + "/report.xml";
  const QByteArray earlier = "<testsuite name=\"the run before\"/>\n";
  {
    QFile before(report);
    QVERIFY(before.open(QIODevice::WriteOnly) && before.write(earlier) == earlier.size());
  }

  RecordedModule module(dir_, QStringLiteral("full-") + QTest::currentDataTag());
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess cli;
  cli.Process().setChildProcessModifier([] {
    // Room for the serial port's lock file, not for the report.
    const rlimit limit{400, 400};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
  });
  QVERIFY(cli.Run({"--junit", report, "--port", module.Device(), "check"}));
  QCOMPARE(cli.ExitCode(), exitCode);
  QCOMPARE(cli.LinesOf(module.Device()).last(), closing);
  QVERIFY2(cli.Err().startsWith("zelmoran-cli: the JUnit report " + report + " was not written: "),
           qPrintable(cli.Err()));
  QFile kept(report);
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), earlier);
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xml"});
}

// Burn-in: three rounds against a module that has no SIM in its second
// host session only. Each round opens the port anew and ends with its own
// result; the port ends with its summary; the exit code is round 2's.
void E2eCliReport::repeatFailsTheSecondRoundOnly() {
  RecordedModule module(dir_, "repeat-json");
  QVERIFY(module.Start({"--no-banner", "--no-sim-in-session", "2"}));
  const QString report = dir_.filePath("repeat.xml");
  CliProcess cli;
  QVERIFY(
      cli.Run({"--json", "--repeat", "3", "--junit", report, "--port", module.Device(), "check"}));
  QCOMPARE(cli.ExitCode(), 1);

  const QList<QJsonObject> lines = cli.JsonOf(module.Device());
  QList<QJsonObject> results;
  for (const QJsonObject& o : lines) {
    if (o.value("event") == "result") results << o;
    if (o.value("event") != "summary")
      QVERIFY2(o.value("round").toInt() >= 1, qPrintable(QJsonDocument(o).toJson()));
  }
  QCOMPARE(results.size(), 3);
  const QList<int> codes = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(results[i].value("round"), QJsonValue(i + 1));
    QCOMPARE(results[i].value("code"), QJsonValue(codes[i]));
  }
  QCOMPARE(results[1].value("reason").toString(), expected::SimAbsent());
  const QJsonObject summary = lines.last();
  QCOMPARE(summary.value("event").toString(), QString("summary"));
  QCOMPARE(summary.value("rounds"), QJsonValue(3));
  QCOMPARE(summary.value("passed"), QJsonValue(2));
  QCOMPARE(summary.value("failed"), QJsonValue(1));
  QCOMPARE(summary.value("ok"), QJsonValue(false));
  QCOMPARE(summary.value("code"), QJsonValue(1));
  QCOMPARE(summary.value("first_failure").toObject(),
           (QJsonObject{{"round", 2}, {"code", 1}, {"reason", expected::SimAbsent()}}));
  const QByteArray fullCheck = expected::EchoOffCommand() + expected::ConnectionTestQueries();
  QCOMPARE(module.Received(),
           fullCheck + expected::EchoOffCommand() + QByteArray("AT+ESIMS?\r\n") + fullCheck);

  QString error;
  const XmlElement root = zel::test::ReadXml(report, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QVERIFY(zel::test::JunitRuleProblems(root).isEmpty());
  QCOMPARE(root.attributes.value("failures"), QString("1"));
  QCOMPARE(root.attributes.value("errors"), QString("0"));
  const QList<XmlElement> suites = root.All("testsuite");
  QCOMPARE(suites.size(), 3);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(suites[i].attributes.value("name"),
             module.Device() + QStringLiteral(" round %1").arg(i + 1));
    QCOMPARE(suites[i].attributes.value("failures"), QString(i == 1 ? "1" : "0"));
    QCOMPARE(Properties(suites[i]).value("round"), QString::number(i + 1));
  }
  QCOMPARE(suites[1].All("testcase").value(2).attributes.value("name"), QString("sim"));
  QCOMPARE(suites[1].All("testcase").value(2).ChildTags(), QStringList{"failure"});
  // Each round's conversation is its own: the second ends at the SIM query.
  QCOMPARE(RecordPayloads(suites[1], '>'), (QStringList{"ATE0\\x0D\\x0A", "AT+ESIMS?\\x0D\\x0A"}));
  QCOMPARE(RecordPayloads(suites[2], '>').size(), 4);

  // The same rounds in plain lines, against a module just started.
  RecordedModule again(dir_, "repeat-plain");
  QVERIFY(again.Start({"--no-banner", "--no-sim-in-session", "2"}));
  CliProcess plain;
  QVERIFY(plain.Run({"--repeat", "3", "--port", again.Device(), "check"}));
  QCOMPARE(plain.ExitCode(), 1);
  const QStringList passed = {expected::Connected(), expected::EchoOff(), expected::SimPresent(),
                              expected::Registered(), expected::SignalNormal()};
  const QStringList rounds =
      passed +
      QStringList{InRound(1, Ok(expected::SignalNormal())), expected::Connected(),
                  expected::EchoOff(), expected::SimAbsent(),
                  InRound(2, Failed(1, expected::SimAbsent()))} +
      passed +
      QStringList{InRound(3, Ok(expected::SignalNormal())),
                  "summary: 3 rounds, 2 passed, 1 failed; first failure in round 2 (1): " +
                      expected::SimAbsent()};
  QCOMPARE(plain.LinesOf(again.Device()), rounds);
}

void E2eCliReport::everyJsonLineMatchesTheSchema() {
  const QString problems = zel::test::CollectedJsonLinesProblems();
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_GUILESS_MAIN(E2eCliReport)
#include "e2e_cli_report.moc"
