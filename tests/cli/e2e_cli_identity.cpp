// The module's identity (--identify) through zelmoran-cli, the real binary
// against simulated modules: its questions on the wire after echo-off and
// before the job, only when asked for; an unanswered one left unknown; and
// after a restart banner, each question with its own answer.

#include "support/cli_expected.h"
#include "support/cli_json_lines.h"
#include "support/cli_rig.h"
#include "support/expected.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using zel::test::CliProcess;
using zel::test::EventNames;
using zel::test::RecordedModule;
namespace expected = zel::test::cli;

class E2eCliIdentity : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void identityOnTheWire_data();
  void identityOnTheWire();
  void identityAfterABannerAndASecondEchoOff();
  // Last: every line the runs above printed with --json.
  void everyJsonLineMatchesTheSchema();

 private:
  QTemporaryDir dir_;
};

void E2eCliIdentity::identityOnTheWire_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QStringList>("cliArgs");
  QTest::addColumn<QByteArray>("received");
  QTest::addColumn<QStringList>("events");
  QTest::addColumn<QString>("serial");  // on the result; empty: not there
  QTest::addColumn<QString>("revision");

  const QByteArray echoOff = expected::EchoOffCommand();
  const QByteArray identity = expected::SerialNumberQuery() + expected::RevisionQuery();
  const QByteArray queries = expected::ConnectionTestQueries();
  const QStringList plain = {"open", "echo-off", "sim", "registration", "signal", "result"};
  const QStringList identified = {"open",         "echo-off", "identity", "sim",
                                  "registration", "signal",   "result"};
  QTest::newRow("without --identify, the wire as ever")
      << QStringList{} << QStringList{} << echoOff + queries << plain << QString() << QString();
  QTest::newRow("bare answers") << QStringList{} << QStringList{"--identify"}
                                << echoOff + identity + queries << identified
                                << expected::ModsimImei() << expected::ModsimRevision();
  QTest::newRow("answers after the command's name")
      << QStringList{"--identity-prefixed", "--imei", "861234567890123", "--revision",
                     "V2.1 (beta)"}
      << QStringList{"--identify"} << echoOff + identity + queries << identified
      << "861234567890123"
      << "V2.1 (beta)";
  QTest::newRow("ERROR to the serial number")
      << QStringList{"--error-on", "AT+CGSN"} << QStringList{"--identify"}
      << echoOff + identity + queries << identified << expected::Unknown()
      << expected::ModsimRevision();
  QTest::newRow("no answer to the revision")
      << QStringList{"--silent-on", "AT+CGMR"} << QStringList{"--identify", "--timeout", "0.5"}
      << echoOff + identity + queries << identified << expected::ModsimImei()
      << expected::Unknown();
}

// The questions go out after echo-off and before the job, only when asked
// for; an unanswered one leaves its value unknown and the job succeeds.
void E2eCliIdentity::identityOnTheWire() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QStringList, cliArgs);
  QFETCH(QByteArray, received);
  QFETCH(QStringList, events);
  QFETCH(QString, serial);
  QFETCH(QString, revision);

  RecordedModule module(dir_, QStringLiteral("identity-") + QTest::currentDataTag());
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess cli;
  QVERIFY(
      cli.Run(QStringList{"--json", "--port", module.Device()} + cliArgs + QStringList{"check"}));
  QCOMPARE(cli.ExitCode(), 0);
  QCOMPARE(module.Received(), received);
  const QList<QJsonObject> lines = cli.JsonOf(module.Device());
  QCOMPARE(EventNames(lines), events);
  const QJsonObject result = lines.last();
  QCOMPARE(result.value("serial").toString(), serial);
  QCOMPARE(result.value("revision").toString(), revision);
  QCOMPARE(result.contains("serial"), !serial.isEmpty());
}

// The module starts while the open's ATE0 is on its way: its banner comes,
// then its answer to that ATE0, and the dialogue sends an ATE0 of its own
// on the banner, answered with a bare OK. That OK answers no identity
// question: both are asked once it has come, and both get their own answer.
void E2eCliIdentity::identityAfterABannerAndASecondEchoOff() {
  RecordedModule module(dir_, QStringLiteral("identity-after-banner"));
  // Its answers to ATE0 are the test's to give.
  QVERIFY(module.Start({"--no-banner", "--silent-on", "ATE0"}));
  CliProcess cli;
  cli.Start({"--json", "--identify", "--port", module.Device(), "check"});
  QVERIFY(module.Sim().WaitForEvent("cmd ATE0"));
  module.Sim().Command("say \\r\\n" + zel::expected::kBanner.toByteArray() +
                       "\\r\\nATE0\\r\\n\\r\\nOK\\r\\n");
  QVERIFY(module.Sim().WaitForEvent("cmd ATE0"));
  module.Sim().Command("say \\r\\nOK\\r\\n");
  QVERIFY(cli.Finish());
  QCOMPARE(cli.ExitCode(), 0);
  const QList<QJsonObject> lines = cli.JsonOf(module.Device());
  QStringList events = EventNames(lines);
  events.removeAll(QStringLiteral("notice"));  // the module's echoes: its echo stays on
  QCOMPARE(events, (QStringList{"open", "banner", "echo-off", "identity", "sim", "registration",
                                "signal", "result"}));
  QCOMPARE(lines.last().value("serial").toString(), expected::ModsimImei());
  QCOMPARE(lines.last().value("revision").toString(), expected::ModsimRevision());
  QCOMPARE(module.Received(), expected::EchoOffCommand() + expected::EchoOffCommand() +
                                  expected::SerialNumberQuery() + expected::RevisionQuery() +
                                  expected::ConnectionTestQueries());
}

void E2eCliIdentity::everyJsonLineMatchesTheSchema() {
  const QString problems = zel::test::CollectedJsonLinesProblems();
  QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_GUILESS_MAIN(E2eCliIdentity)
#include "e2e_cli_identity.moc"
