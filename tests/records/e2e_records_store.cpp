// The results store through Qt SQL, the same schema on SQLite and on a real
// PostgreSQL server (the suite's own, started by the `pg` fixture): a record
// with its steps and measurements read back as written, a record written
// twice kept once, the schema's version, and a store newer than the program
// refused.

#include "records/result_store.h"
#include "support/sql_stores.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zel::records;
using zel::test::ScratchPostgres;
using zel::test::SqlNumber;
using zel::test::SqlRows;

namespace {

// One record with a non-ASCII operator, an unknown revision, a millisecond start, a skipped step,
// a numeric measurement with limits and a text one without. Only the uid varies, so two calls with
// the same uid make the same record.
UnitRecord Sample(const QString& uid) {
  UnitRecord r;
  r.uid = uid;
  r.runUid = QStringLiteral("run-1");
  r.station = QStringLiteral("line-2 station 7");
  r.operatorName = QStringLiteral("王工");
  r.test = QStringLiteral("check");
  r.port = QStringLiteral("/dev/ttyUSB3");
  r.portIndex = 3;
  r.serial = QStringLiteral("356938035643809");
  r.revision = QString();  // unknown
  r.round = 2;
  // The 250 ms checks that the store keeps milliseconds: it reads back as .250Z.
  r.started = QDateTime(QDate(2026, 12, 13), QTime(8, 15, 30, 250), Qt::UTC);
  r.durationMs = 1234;
  r.outcome = Outcome::Fail;
  r.failureCode = QStringLiteral("signal-low");
  r.reason = QStringLiteral("signal abnormal");
  r.exitCode = 1;
  r.steps = {{QStringLiteral("open"), Outcome::Pass, 12, QString()},
             {QStringLiteral("signal"), Outcome::Fail, 340, QStringLiteral("signal abnormal")},
             {QStringLiteral("mms"), Outcome::Skipped, 0, QString()}};
  Measurement signal;
  signal.step = QStringLiteral("signal");
  signal.name = QStringLiteral("signal");
  signal.value = 5.0;
  signal.unit = QStringLiteral("rssi");
  signal.low = 7;
  signal.high = 29;
  signal.passed = false;
  Measurement op;
  op.step = QStringLiteral("registration");
  op.name = QStringLiteral("operator");
  // A text value goes into value_text, leaving value_number NULL.
  op.value = QStringLiteral("CHINA MOBILE");
  r.measurements = {signal, op};
  return r;
}

}  // namespace

// Each test runs once on SQLite and once on PostgreSQL, each time on a store of its own.
class E2eRecordsStore : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void writeReadAndOnce_data();
  void writeReadAndOnce();
  // Reuses the same two rows, so the refusal is checked on both kinds.
  void newerSchemaRefused_data() { writeReadAndOnce_data(); }
  void newerSchemaRefused();

 private:
  // A SQLite file named by a fresh UUID, or a new database on the shared server, so no test sees
  // another's records.
  DbUrl FreshStore(const QString& kind) {
    QString error;
    if (kind == QLatin1String("sqlite"))
      return *DbUrl::Parse(QStringLiteral("sqlite:") +
                               dir_.filePath(QUuid::createUuid().toString(QUuid::Id128) +
                                             ".sqlite"),
                           &error);
    ScratchPostgres pg = ScratchPostgres::Shared();
    return *DbUrl::Parse(pg.Url(pg.NewDatabase()), &error);
  }
  // A connection of the test's own, outside ResultStore, for checking raw columns or changing
  // them.
  QSqlDatabase Own(const DbUrl& url) {
    if (url.kind == DbUrl::Kind::Sqlite) return zel::test::OpenSqlite(url.path);
    return ScratchPostgres::Shared().Connect(url.database);
  }

  QTemporaryDir dir_;
};

void E2eRecordsStore::writeReadAndOnce_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("SQLite") << "sqlite";
  QTest::newRow("PostgreSQL") << "postgresql";
}

void E2eRecordsStore::writeReadAndOnce() {
  QFETCH(QString, kind);
  const DbUrl url = FreshStore(kind);
  {
    ResultStore store(url);
    QCOMPARE(store.Open(), QString());
    // added tells whether the write inserted a new record.
    bool added = false;
    QCOMPARE(store.Write(Sample("11111111-aaaa"), &added), QString());
    QVERIFY(added);
    // The same record again (a spool's, forwarded twice): kept once.
    QCOMPARE(store.Write(Sample("11111111-aaaa"), &added), QString());
    QVERIFY(!added);
    QCOMPARE(store.Write(Sample("22222222-bbbb"), &added), QString());
    QVERIFY(added);
  }
  // Opened again: the schema is there already and stays as it is.
  ResultStore again(url);
  QCOMPARE(again.Open(), QString());
  QList<UnitRecord> read;
  QCOMPARE(again.ReadAll(&read), QString());
  QCOMPARE(read.size(), 2);
  // Relies on ReadAll returning the records in the order they were written.
  const UnitRecord& r = read.first();
  QCOMPARE(r.uid, QString("11111111-aaaa"));
  QCOMPARE(r.station, QString("line-2 station 7"));
  QCOMPARE(r.operatorName, QString("王工"));
  QCOMPARE(r.port, QString("/dev/ttyUSB3"));
  QCOMPARE(r.portIndex, 3);
  QCOMPARE(r.serial, QString("356938035643809"));
  QCOMPARE(r.revision, QString());
  QCOMPARE(r.round, 2);
  QCOMPARE(r.started, QDateTime(QDate(2026, 12, 13), QTime(8, 15, 30, 250), Qt::UTC));
  QCOMPARE(r.durationMs, qint64(1234));
  QCOMPARE(r.outcome, Outcome::Fail);
  QCOMPARE(r.failureCode, QString("signal-low"));
  QCOMPARE(r.steps.size(), 3);
  QCOMPARE(r.steps[1].name, QString("signal"));
  QCOMPARE(r.steps[1].outcome, Outcome::Fail);
  QCOMPARE(r.steps[1].durationMs, qint64(340));
  QCOMPARE(r.steps[2].outcome, Outcome::Skipped);
  QCOMPARE(r.measurements.size(), 2);
  QCOMPARE(r.measurements[0].value, QVariant(5.0));
  QCOMPARE(r.measurements[0].unit, QString("rssi"));
  QCOMPARE(r.measurements[0].low, std::optional<double>(7));
  QCOMPARE(r.measurements[0].high, std::optional<double>(29));
  QCOMPARE(r.measurements[0].passed, std::optional<bool>(false));
  QCOMPARE(r.measurements[1].value, QVariant(QString("CHINA MOBILE")));
  // The text measurement had no passed flag, so it reads back empty.
  QCOMPARE(r.measurements[1].passed, std::optional<bool>());

  // What another program reading the store sees, through its own connection.
  QSqlDatabase own = Own(url);
  QVERIFY2(own.isOpen(), qPrintable(own.lastError().text()));
  // Exactly one schema row, version 1, even after the second Open.
  QCOMPARE(SqlNumber(own, "SELECT version FROM zel_schema"), qint64(1));
  QCOMPARE(SqlNumber(own, "SELECT COUNT(*) FROM zel_schema"), qint64(1));
  QCOMPARE(SqlNumber(own, "SELECT COUNT(*) FROM step_result WHERE record_uid = '11111111-aaaa'"),
           qint64(3));
  QCOMPARE(SqlRows(own,
                   "SELECT started_at, outcome, failure_code, serial, revision FROM "
                   "unit_record WHERE uid = '11111111-aaaa'"),
           QStringList{"2026-12-13T08:15:30.250Z|fail|signal-low|356938035643809|NULL"});
  // Ordered by seq, the second record's measurements come back as written. false shows as 0, and
  // absent values show as NULL.
  QCOMPARE(SqlRows(own,
                   "SELECT name, value_number, value_text, unit, low, high, passed FROM "
                   "measurement WHERE record_uid = '22222222-bbbb' ORDER BY seq"),
           (QStringList{"signal|5|NULL|rssi|7|29|0",
                        "operator|NULL|CHINA MOBILE|NULL|NULL|NULL|NULL"}));
  own.close();

  // Removing one uid leaves the other record, so the count is 1.
  QCOMPARE(again.Remove("11111111-aaaa"), QString());
  QCOMPARE(again.Count(), qint64(1));
}

void E2eRecordsStore::newerSchemaRefused() {
  QFETCH(QString, kind);
  const DbUrl url = FreshStore(kind);
  {
    ResultStore store(url);
    QCOMPARE(store.Open(), QString());
  }
  QSqlDatabase own = Own(url);
  // The schema version is raised by hand, past what the program knows.
  QVERIFY(QSqlQuery(own).exec("UPDATE zel_schema SET version = 7"));
  own.close();
  ResultStore store(url);
  QCOMPARE(store.Open(), QString("the store's schema is version 7, newer than this program's 1"));
  // A refused Open leaves the store closed, and writes fail with "not connected".
  QVERIFY(!store.IsOpen());
  QCOMPARE(store.Write(Sample("33333333-cccc")), QString("not connected"));
}

QTEST_GUILESS_MAIN(E2eRecordsStore)
#include "e2e_records_store.moc"
