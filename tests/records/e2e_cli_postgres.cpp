// A plant's results store: the real runner writing a real PostgreSQL server
// (the suite's own, from the `pg` fixture; and one of this test's own, which
// it stops in the middle of a run and starts again).
// - Two runner processes of 8 ports each write one database at once: every
//   record is there, each port's once.
// - The server stops while a runner is writing and comes back: the records
//   made meanwhile wait in the spool and reach the store, every record
//   exactly once.

#include "support/cli_rig.h"
#include "support/sql_stores.h"

#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

using zel::test::CliProcess;
using zel::test::RecordedModule;
using zel::test::ScratchPostgres;
using zel::test::SqlNumber;
using zel::test::SqlRows;

class E2eCliPostgres : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void twoRunnersOfEightPortsAtOnce();
  void serverStoppedMidRun();

 private:
  QTemporaryDir dir_;
};

void E2eCliPostgres::twoRunnersOfEightPortsAtOnce() {
  ScratchPostgres pg = ScratchPostgres::Shared();
  const QString database = pg.NewDatabase();
  QVERIFY(!database.isEmpty());
  std::vector<std::unique_ptr<RecordedModule>> modules;
  std::vector<std::unique_ptr<CliProcess>> runners;
  for (const QString station : {"station-a", "station-b"}) {
    QStringList args{"--db",  pg.Url(database), "--station",
                     station, "--spool",        dir_.filePath(station + ".spool")};
    for (int i = 0; i < 8; ++i) {
      modules.push_back(std::make_unique<RecordedModule>(dir_, station + "-" + QString::number(i)));
      QVERIFY(modules.back()->Start({"--no-banner"}));
      args << "--port" << modules.back()->Device();
    }
    runners.push_back(std::make_unique<CliProcess>());
    runners.back()->Start(args << "check");
  }
  for (auto& runner : runners) {
    QVERIFY(runner->Finish());
    QCOMPARE(runner->ExitCode(), 0);
    QCOMPARE(runner->Err(), QString());
  }
  QSqlDatabase db = pg.Connect(database);
  QVERIFY(db.isOpen());
  QCOMPARE(SqlRows(db,
                   "SELECT station, COUNT(*), COUNT(DISTINCT port), MIN(port_index), "
                   "MAX(port_index), SUM(CASE WHEN outcome = 'pass' THEN 1 ELSE 0 END) "
                   "FROM unit_record GROUP BY station ORDER BY station"),
           (QStringList{"station-a|8|8|0|7|8", "station-b|8|8|0|7|8"}));
  // Every record with its whole steps and measurements (sim, operator,
  // signal, signal_dbm and a duration for each of the five steps).
  QCOMPARE(SqlNumber(db, "SELECT COUNT(*) FROM step_result"), qint64(16 * 5));
  QCOMPARE(SqlNumber(db, "SELECT COUNT(*) FROM measurement"), qint64(16 * 9));
  db.close();
}

void E2eCliPostgres::serverStoppedMidRun() {
  // In the build folder: the server's user (nobody, when the tests run as
  // root) must reach it, which a private temporary folder would not let it.
  QVERIFY(QDir().mkpath(qEnvironmentVariable("ZEL_BUILD_DIR") + "/pg-scratch"));
  QTemporaryDir own(qEnvironmentVariable("ZEL_BUILD_DIR") + "/pg-scratch/own-XXXXXX");
  QVERIFY(own.isValid());
  ScratchPostgres pg(own.path());
  // Stopped whatever happens, before its folder goes.
  const auto stop = qScopeGuard([&pg] { pg.Stop(); });
  QCOMPARE(pg.Start(), QString());
  const QString database = pg.NewDatabase();
  QVERIFY(!database.isEmpty());
  RecordedModule one(dir_, "mid-1"), two(dir_, "mid-2");
  QVERIFY(one.Start({"--no-banner"}));
  QVERIFY(two.Start({"--no-banner"}));
  const QString spool = dir_.filePath("mid.spool");
  CliProcess cli;
  cli.Start({"--json", "--db", pg.Url(database), "--spool", spool, "--repeat", "100000", "--port",
             one.Device(), "--port", two.Device(), "check"});
  QByteArray err;
  const auto waitForErr = [&](const QByteArray& words) {
    QDeadlineTimer deadline(30000);
    while (!err.contains(words) && !deadline.hasExpired()) {
      cli.Process().waitForReadyRead(50);
      err += cli.Process().readAllStandardError();
    }
    return err.contains(words);
  };
  const auto count = [&] {
    QSqlDatabase db = pg.Connect(database);
    const qint64 n = SqlNumber(db, "SELECT COUNT(*) FROM unit_record");
    db.close();
    return n;
  };
  QDeadlineTimer firstRecords(30000);
  while (count() < 4 && !firstRecords.hasExpired()) QTest::qWait(50);
  QVERIFY(count() >= 4);

  QCOMPARE(pg.Stop(), QString());
  QVERIFY2(waitForErr("records are kept in the spool " + spool.toUtf8()), err.constData());
  QCOMPARE(pg.Start(), QString());
  QVERIFY2(waitForErr("is back"), err.constData());
  QVERIFY(cli.Process().state() == QProcess::Running);
  ::kill(pid_t(cli.Process().processId()), SIGINT);
  QVERIFY(cli.Finish());
  QCOMPARE(cli.ExitCode(), 130);
  err += cli.Err().toUtf8();
  QVERIFY2(!err.contains("kept nowhere"), err.constData());

  // Each port's rounds from the first on, each once: the results it printed,
  // and after them at most two rounds whose results came as the interrupt
  // did (printed no more: one on its way to the printer, one its port ended
  // before it heard the abort; a round takes a few milliseconds now that the
  // job waits on no timer) and the one the interrupt cut short (aborted).
  QSqlDatabase db = pg.Connect(database);
  for (const QString& port : {one.Device(), two.Device()}) {
    int printed = 0;
    for (const QJsonObject& o : cli.JsonOf(port)) printed += o.value("event") == "result";
    const QString where = " FROM unit_record WHERE port = '" + port + "'";
    const qint64 records = SqlNumber(db, "SELECT COUNT(*)" + where);
    QCOMPARE(SqlNumber(db, "SELECT COUNT(DISTINCT round)" + where), records);
    QCOMPARE(SqlNumber(db, "SELECT MIN(round)" + where), qint64(1));
    QCOMPARE(SqlNumber(db, "SELECT MAX(round)" + where), records);
    QVERIFY(SqlNumber(db, "SELECT COUNT(*)" + where + " AND outcome = 'pass'") >= printed);
    QVERIFY2(records - printed <= 3, qPrintable(QString::number(records - printed)));
    QCOMPARE(SqlNumber(db, "SELECT COUNT(*)" + where + " AND outcome NOT IN ('pass', 'aborted')"),
             qint64(0));
  }
  db.close();
  // The spool has handed everything on.
  QSqlDatabase held = zel::test::OpenSqlite(spool);
  QCOMPARE(SqlNumber(held, "SELECT COUNT(*) FROM unit_record"), qint64(0));
  held.close();
}

QTEST_GUILESS_MAIN(E2eCliPostgres)
#include "e2e_cli_postgres.moc"
