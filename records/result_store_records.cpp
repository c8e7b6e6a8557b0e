#include "records/result_store.h"

#include <QSqlError>
#include <QSqlQuery>

// The records in the store: each written in one transaction, read back
// whole, removed, counted.

namespace zel::records {

namespace {

// A null of the column's type: PostgreSQL takes a typed parameter.
QVariant Text(const QString& text) {
  return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}
QVariant Number(const std::optional<double>& number) {
  return number ? QVariant(*number) : QVariant(QMetaType::fromType<double>());
}

std::optional<double> OptionalNumber(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  return value.toDouble();
}

}  // namespace

QString ResultStore::Write(const UnitRecord& record, bool* added) {
  if (!open_) return QStringLiteral("not connected");
  QSqlDatabase db = Database();
  QSqlQuery query(db);
  const bool sqlite = url_.kind == DbUrl::Kind::Sqlite;
  if (!query.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
    return Fail(QStringLiteral("cannot begin the record's transaction"), Why(query.lastError()));
  const auto rollback = [&](const QString& what) {
    const QString why = Why(query.lastError());
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return Fail(what, why);
  };
  query.prepare(QStringLiteral(
      "INSERT INTO unit_record (uid, run_uid, station, operator_name, test, port, port_index, "
      "serial, revision, round, started_at, duration_ms, outcome, failure_code, reason, "
      "exit_code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (uid) DO NOTHING"));
  for (const QVariant& value :
       {QVariant(record.uid), QVariant(record.runUid), QVariant(record.station),
        QVariant(record.operatorName), QVariant(record.test), QVariant(record.port),
        QVariant(record.portIndex), Text(record.serial), Text(record.revision),
        QVariant(record.round), QVariant(UnitRecord::StoredTime(record.started)),
        QVariant(record.durationMs), QVariant(OutcomeName(record.outcome)),
        Text(record.failureCode), Text(record.reason), QVariant(record.exitCode)}) {
    query.addBindValue(value);
  }
  if (!query.exec()) return rollback(QStringLiteral("cannot write the record"));
  const bool fresh = query.numRowsAffected() == 1;
  // The steps in one statement and the measurements in another: a plant's
  // server is a round trip away, and the records of many ports come at once.
  if (fresh && !record.steps.isEmpty()) {
    QStringList rows;
    for (qsizetype i = 0; i < record.steps.size(); ++i)
      rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
    query.prepare(QStringLiteral("INSERT INTO step_result (record_uid, seq, name, outcome, "
                                 "duration_ms, message) VALUES ") +
                  rows.join(QStringLiteral(", ")));
    for (int i = 0; i < record.steps.size(); ++i) {
      const StepResult& step = record.steps.at(i);
      query.addBindValue(record.uid);
      query.addBindValue(i);
      query.addBindValue(step.name);
      query.addBindValue(OutcomeName(step.outcome));
      query.addBindValue(step.durationMs);
      query.addBindValue(Text(step.message));
    }
    if (!query.exec()) return rollback(QStringLiteral("cannot write the steps"));
  }
  if (fresh && !record.measurements.isEmpty()) {
    QStringList rows;
    for (qsizetype i = 0; i < record.measurements.size(); ++i)
      rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    query.prepare(
        QStringLiteral("INSERT INTO measurement (record_uid, seq, step, name, value_number, "
                       "value_text, unit, low, high, passed) VALUES ") +
        rows.join(QStringLiteral(", ")));
    for (int i = 0; i < record.measurements.size(); ++i) {
      const Measurement& m = record.measurements.at(i);
      query.addBindValue(record.uid);
      query.addBindValue(i);
      query.addBindValue(m.step);
      query.addBindValue(m.name);
      query.addBindValue(m.IsNumber() ? Number(m.value.toDouble()) : Number(std::nullopt));
      query.addBindValue(m.IsNumber() ? Text(QString()) : Text(m.value.toString()));
      query.addBindValue(Text(m.unit));
      query.addBindValue(Number(m.low));
      query.addBindValue(Number(m.high));
      query.addBindValue(m.passed ? QVariant(int(*m.passed))
                                  : QVariant(QMetaType::fromType<int>()));
    }
    if (!query.exec()) return rollback(QStringLiteral("cannot write the measurements"));
  }
  if (!query.exec(QStringLiteral("COMMIT")))
    return rollback(QStringLiteral("cannot commit the record"));
  if (added) *added = fresh;
  return {};
}

QString ResultStore::ReadAll(QList<UnitRecord>* records) {
  if (!open_) return QStringLiteral("not connected");
  QSqlQuery query(Database());
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral(
          "SELECT uid, run_uid, station, operator_name, test, port, port_index, serial, revision, "
          "round, started_at, duration_ms, outcome, failure_code, reason, exit_code "
          "FROM unit_record ORDER BY started_at, uid"))) {
    return Fail(QStringLiteral("cannot read the records"), Why(query.lastError()));
  }
  while (query.next()) {
    UnitRecord r;
    r.uid = query.value(0).toString();
    r.runUid = query.value(1).toString();
    r.station = query.value(2).toString();
    r.operatorName = query.value(3).toString();
    r.test = query.value(4).toString();
    r.port = query.value(5).toString();
    r.portIndex = query.value(6).toInt();
    r.serial = query.value(7).toString();
    r.revision = query.value(8).toString();
    r.round = query.value(9).toInt();
    r.started = QDateTime::fromString(query.value(10).toString(), Qt::ISODateWithMs);
    r.durationMs = query.value(11).toLongLong();
    r.outcome = OutcomeFromName(query.value(12).toString()).value_or(Outcome::Error);
    r.failureCode = query.value(13).toString();
    r.reason = query.value(14).toString();
    r.exitCode = query.value(15).toInt();
    records->append(r);
  }
  for (UnitRecord& r : *records) {
    QSqlQuery steps(Database());
    steps.prepare(
        QStringLiteral("SELECT name, outcome, duration_ms, message FROM step_result "
                       "WHERE record_uid = ? ORDER BY seq"));
    steps.addBindValue(r.uid);
    if (!steps.exec()) return Fail(QStringLiteral("cannot read the steps"), Why(steps.lastError()));
    while (steps.next()) {
      StepResult step;
      step.name = steps.value(0).toString();
      step.outcome = OutcomeFromName(steps.value(1).toString()).value_or(Outcome::Error);
      step.durationMs = steps.value(2).toLongLong();
      step.message = steps.value(3).toString();
      r.steps << step;
    }
    QSqlQuery ms(Database());
    ms.prepare(
        QStringLiteral("SELECT step, name, value_number, value_text, unit, low, high, "
                       "passed FROM measurement WHERE record_uid = ? ORDER BY seq"));
    ms.addBindValue(r.uid);
    if (!ms.exec())
      return Fail(QStringLiteral("cannot read the measurements"), Why(ms.lastError()));
    while (ms.next()) {
      Measurement m;
      m.step = ms.value(0).toString();
      m.name = ms.value(1).toString();
      m.value = ms.value(2).isNull() ? QVariant(ms.value(3).toString())
                                     : QVariant(ms.value(2).toDouble());
      m.unit = ms.value(4).toString();
      m.low = OptionalNumber(ms.value(5));
      m.high = OptionalNumber(ms.value(6));
      if (!ms.value(7).isNull()) m.passed = ms.value(7).toInt() != 0;
      r.measurements << m;
    }
  }
  return {};
}

QString ResultStore::Remove(const QString& uid) {
  if (!open_) return QStringLiteral("not connected");
  QSqlDatabase db = Database();
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("BEGIN")))
    return Fail(QStringLiteral("cannot begin"), Why(query.lastError()));
  for (const char* table : {"measurement", "step_result"}) {
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE record_uid = ?").arg(QLatin1String(table)));
    query.addBindValue(uid);
    if (!query.exec()) {
      const QString why = Why(query.lastError());
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      return Fail(QStringLiteral("cannot remove a record"), why);
    }
  }
  query.prepare(QStringLiteral("DELETE FROM unit_record WHERE uid = ?"));
  query.addBindValue(uid);
  if (!query.exec() || !query.exec(QStringLiteral("COMMIT"))) {
    const QString why = Why(query.lastError());
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return Fail(QStringLiteral("cannot remove a record"), why);
  }
  return {};
}

qint64 ResultStore::Count() {
  QSqlQuery query(Database());
  if (!open_ || !query.exec(QStringLiteral("SELECT COUNT(*) FROM unit_record")) || !query.next())
    return -1;
  return query.value(0).toLongLong();
}

}  // namespace zel::records
