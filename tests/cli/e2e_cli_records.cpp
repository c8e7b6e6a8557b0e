// The runner's records in an SQLite store (--db sqlite:PATH), the real binary
// against simulated modules over pseudo-terminals, read back through a
// connection of the test's own: one record per port with the station, the
// operator, the module's identity, the outcome, the failure code, the steps
// and the measurements; a store that cannot be reached keeps the run going
// and its records in the spool, which the next run forwards exactly once;
// a record kept nowhere ends a run that succeeded with 5. Every JSON line,
// measurements included, checked against the schema.

#include "support/cli_expected.h"
#include "support/cli_json_lines.h"
#include "support/cli_rig.h"
#include "support/sql_stores.h"

#include <QtTest>

using zel::test::CliProcess;
using zel::test::RecordedModule;
using zel::test::SqlNumber;
using zel::test::SqlRows;
namespace expected = zel::test::cli;

// Each slot drives the real runner against simulated modules and reads its records back through
// its own connection. QtTest runs the slots in the order declared, so
// everyJsonLineMatchesTheSchema, declared last, sees the lines printed by every --json run before
// it.
class E2eCliRecords : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void recordsOfFourPorts();
  void spoolWhileTheStoreIsAway_data();
  void spoolWhileTheStoreIsAway();
  void keptNowhere_data();
  void keptNowhere();
  void everyJsonLineMatchesTheSchema() {
    const QString problems = zel::test::CollectedJsonLinesProblems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

 private:
  // A store path no one can make: its folder would be a regular file.
  QString Unreachable() {
    // Every call rewrites the same file, so each caller gets the same path, and any attempt to
    // create records.sqlite under it fails because its parent is a regular file.
    const QString file = zel::test::WriteFile(dir_, "not-a-folder", "x");
    return file + QStringLiteral("/records.sqlite");
  }
  // Shared by every slot; each test puts its own tag in its file and module names so the runs
  // don't collide.
  QTemporaryDir dir_;
};

void E2eCliRecords::recordsOfFourPorts() {
  RecordedModule good(dir_, "four-good"), noSim(dir_, "four-nosim"), weak(dir_, "four-weak"),
      silent(dir_, "four-silent");
  QVERIFY(good.Start({"--no-banner"}));
  QVERIFY(noSim.Start({"--no-banner", "--no-sim"}));
  // A CSQ of 5 lies under the signal step's low limit of 7, so this module fails with signal-low;
  // the IMEI of its own shows that each record carries its own module's serial.
  QVERIFY(weak.Start({"--no-banner", "--csq", "5", "--imei", "861234567890123"}));
  QVERIFY(silent.Start({"--silent"}));
  const QString path = dir_.filePath("four.sqlite");
  CliProcess cli;
  QVERIFY(cli.Run({"--json", "--identify", "--db", "sqlite:" + path, "--station", "bench 3",
                   "--operator", "李四", "--timeout", "1", "--port", good.Device(), "--port",
                   noSim.Device(), "--port", weak.Device(), "--port", silent.Device(), "check"}));
  // The highest code wins: 0 for good, 1 for no SIM and weak, 4 for silent.
  QCOMPARE(cli.ExitCode(), 4);
  // An empty stderr also shows the store was reached and nothing was spooled.
  QCOMPARE(cli.Err(), QString());

  // The measurements as the JSON lines give them.
  QList<QJsonObject> measured;
  // Each ended step adds a "duration" measurement whose value varies from run to run, so those are
  // left out and counted separately below.
  for (const QJsonObject& o : cli.JsonOf(good.Device())) {
    if (o.value("event") == "measurement" && o.value("name") != "duration") measured << o;
  }
  QCOMPARE(measured.size(), 4);
  QCOMPARE(measured[0], (QJsonObject{{"port", good.Device()},
                                     {"event", "measurement"},
                                     {"step", "sim"},
                                     {"name", "sim"},
                                     {"value", 1},
                                     {"low", 1},
                                     {"high", 1},
                                     {"passed", true},
                                     {"text", "sim: 1 (limits 1 to 1): passed"}}));
  QCOMPARE(measured[1].value("value").toString(), QString("CHINA MOBILE"));
  QCOMPARE(measured[2], (QJsonObject{{"port", good.Device()},
                                     {"event", "measurement"},
                                     {"step", "signal"},
                                     {"name", "signal"},
                                     {"value", 23},
                                     {"unit", "rssi"},
                                     {"low", 7},
                                     {"high", 29},
                                     {"passed", true},
                                     {"text", "signal: 23 rssi (limits 7 to 29): passed"}}));
  // -67 dBm matches the CSQ mapping -113 + 2 × 23.
  QCOMPARE(measured[3].value("value").toInt(), -67);
  QCOMPARE(measured[3].value("unit").toString(), QString("dBm"));

  QSqlDatabase db = zel::test::OpenSqlite(path);
  QVERIFY(db.isOpen());
  const QString imei = expected::ModsimImei();
  // One row per port, with its columns joined by "|" and NULL where empty; port_index follows the
  // order of the --port options. The silent port was never asked its identity, so its serial and
  // revision are NULL, and its failure code is timeout with exit code 4.
  QCOMPARE(SqlRows(db,
                   "SELECT port, port_index, station, operator_name, test, serial, revision, "
                   "round, outcome, failure_code, exit_code FROM unit_record ORDER BY port_index"),
           (QStringList{good.Device() + "|0|bench 3|李四|check|" + imei +
                            "|MODSIM_V1.0|1|pass|NULL|0",
                        noSim.Device() + "|1|bench 3|李四|check|" + imei +
                            "|MODSIM_V1.0|1|fail|sim-missing|1",
                        weak.Device() +
                            "|2|bench 3|李四|check|861234567890123|MODSIM_V1.0|1|fail|signal-low|1",
                        silent.Device() + "|3|bench 3|李四|check|NULL|NULL|1|timeout|timeout|4"}));
  // %1 takes the port_index; seq keeps the steps in the order they ran.
  const QString steps =
      "SELECT s.name, s.outcome FROM step_result s JOIN unit_record r ON "
      "r.uid = s.record_uid WHERE r.port_index = %1 ORDER BY s.seq";
  QCOMPARE(SqlRows(db, steps.arg(0)),
           (QStringList{"open|pass", "echo-off|pass", "identity|pass", "sim|pass",
                        "registration|pass", "signal|pass"}));
  // Once a step fails, the steps after it are recorded as skipped, not left out.
  QCOMPARE(SqlRows(db, steps.arg(1)),
           (QStringList{"open|pass", "echo-off|pass", "identity|pass", "sim|fail",
                        "registration|skipped", "signal|skipped"}));
  QCOMPARE(SqlRows(db, steps.arg(2)),
           (QStringList{"open|pass", "echo-off|pass", "identity|pass", "sim|pass",
                        "registration|pass", "signal|fail"}));
  // The silent port's echo-off is a timeout, not a fail.
  QCOMPARE(SqlRows(db, steps.arg(3)),
           (QStringList{"open|pass", "echo-off|timeout", "identity|skipped", "sim|skipped",
                        "registration|skipped", "signal|skipped"}));
  const QString measurements =
      "SELECT m.step, m.name, m.value_number, m.value_text, m.unit, m.low, m.high, m.passed FROM "
      "measurement m JOIN unit_record r ON r.uid = m.record_uid WHERE r.port_index = %1 AND "
      "m.name <> 'duration' ORDER BY m.seq";
  // A number goes in value_number and text in value_text, so the operator row has NULL limits and
  // passed. signal_dbm carries no limits, so its passed is NULL too.
  QCOMPARE(SqlRows(db, measurements.arg(0)),
           (QStringList{"sim|sim|1|NULL|NULL|1|1|1",
                        "registration|operator|NULL|CHINA MOBILE|NULL|NULL|NULL|NULL",
                        "signal|signal|23|NULL|rssi|7|29|1",
                        "signal|signal_dbm|-67|NULL|dBm|NULL|NULL|NULL"}));
  // 5 rssi is outside 7 to 29, so passed is 0.
  QCOMPARE(SqlRows(db, measurements.arg(2)).at(2), QString("signal|signal|5|NULL|rssi|7|29|0"));
  // Each step that ended has its time; the silent port's echo-off waited its second.
  QCOMPARE(SqlNumber(db,
                     "SELECT COUNT(*) FROM measurement m JOIN unit_record r ON r.uid = "
                     "m.record_uid WHERE r.port_index = 0 AND m.name = 'duration'"),
           qint64(6));
  // With --timeout 1, the echo-off step waited at least 1000 ms before it timed out.
  QVERIFY(SqlNumber(db,
                    "SELECT s.duration_ms FROM step_result s JOIN unit_record r ON r.uid = "
                    "s.record_uid WHERE r.port_index = 3 AND s.name = 'echo-off'") >= 1000);
  db.close();
}

void E2eCliRecords::spoolWhileTheStoreIsAway_data() {
  QTest::addColumn<bool>("ownSpool");
  // Without --spool, the runner keeps its spool at XDG_STATE_HOME/zelmoran/spool.sqlite, which is
  // the path built below.
  QTest::newRow("the spool under XDG_STATE_HOME") << false;
  QTest::newRow("--spool PATH") << true;
}

void E2eCliRecords::spoolWhileTheStoreIsAway() {
  QFETCH(bool, ownSpool);
  const QString tag = ownSpool ? "own" : "state";
  RecordedModule good(dir_, "spool-" + tag);
  QVERIFY(good.Start({"--no-banner"}));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Pointing XDG_STATE_HOME into the temporary folder keeps the runner from touching the user's
  // own state folder.
  env.insert("XDG_STATE_HOME", dir_.filePath("state-" + tag));
  const QString spool = ownSpool ? dir_.filePath("spool-" + tag + ".sqlite")
                                 : dir_.filePath("state-" + tag + "/zelmoran/spool.sqlite");
  QStringList spoolArgs;
  if (ownSpool) spoolArgs << "--spool" << spool;
  const QString away = Unreachable();
  const QString store = dir_.filePath("store-" + tag + ".sqlite");

  CliProcess first;
  // The store can't be reached, but the run still ends with 0 because its record went to the
  // spool.
  first.Start(spoolArgs + QStringList{"--db", "sqlite:" + away, "--port", good.Device(), "check"},
              env);
  QVERIFY(first.Finish());
  QCOMPARE(first.ExitCode(), 0);
  QVERIFY2(first.Err().startsWith("zelmoran-cli: the results store sqlite:" + away +
                                  " cannot be reached ("),
           qPrintable(first.Err()));
  QVERIFY2(first.Err().contains("records are kept in the spool " + spool), qPrintable(first.Err()));
  QSqlDatabase held = zel::test::OpenSqlite(spool);
  QCOMPARE(SqlNumber(held, "SELECT COUNT(*) FROM unit_record"), qint64(1));
  // The uid is kept so the store can later be checked for exactly one copy of it.
  const QStringList spooled = SqlRows(held, "SELECT uid FROM unit_record");
  held.close();

  // The next run that reaches the store forwards the spool first; the run
  // after it finds nothing more to forward.
  for (int run = 2; run <= 3; ++run) {
    CliProcess next;
    next.Start(spoolArgs + QStringList{"--db", "sqlite:" + store, "--port", good.Device(), "check"},
               env);
    QVERIFY(next.Finish());
    QCOMPARE(next.ExitCode(), 0);
    QCOMPARE(next.Err(), run == 2 ? "zelmoran-cli: 1 record(s) forwarded from the spool " + spool +
                                        " to sqlite:" + store + "\n"
                                  : QString());
  }
  QSqlDatabase db = zel::test::OpenSqlite(store);
  // Three rows: the forwarded one plus the records of runs 2 and 3.
  QCOMPARE(SqlNumber(db, "SELECT COUNT(*) FROM unit_record"), qint64(3));
  // A uid found once shows the spooled record was forwarded only once, not again by run 3.
  QCOMPARE(SqlNumber(db, "SELECT COUNT(*) FROM unit_record WHERE uid = '" + spooled.value(0) + "'"),
           qint64(1));
  db.close();
  held = zel::test::OpenSqlite(spool);
  // Forwarding empties the spool of records and of their measurements.
  QCOMPARE(SqlNumber(held, "SELECT COUNT(*) FROM unit_record"), qint64(0));
  QCOMPARE(SqlNumber(held, "SELECT COUNT(*) FROM measurement"), qint64(0));
  held.close();
}

void E2eCliRecords::keptNowhere_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<int>("exitCode");
  // Exit code 5 only replaces a 0; a module's own failure code is kept.
  QTest::newRow("a run that succeeded ends with 5") << QStringList{"--no-banner"} << 5;
  QTest::newRow("a failed module's 1 stands") << QStringList{"--no-banner", "--no-sim"} << 1;
}

void E2eCliRecords::keptNowhere() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(int, exitCode);
  RecordedModule module(dir_, "nowhere-" + QString::number(exitCode));
  QVERIFY(module.Start(moduleArgs));
  const QString away = Unreachable();
  CliProcess cli;
  // Both the store and the spool point at the same path that can't be created, so the record has
  // nowhere to go.
  QVERIFY(cli.Run({"--db", "sqlite:" + away, "--spool", away, "--port", module.Device(), "check"}));
  QCOMPARE(cli.ExitCode(), exitCode);
  QVERIFY2(cli.Err().contains("zelmoran-cli: the record of " + module.Device() +
                              " round 1 was kept nowhere: the spool " + away + ": "),
           qPrintable(cli.Err()));
}

QTEST_GUILESS_MAIN(E2eCliRecords)
#include "e2e_cli_records.moc"
