/*
 * Reads yield figures from the record store and renders them as JSON or text. ReadYield runs two
 * prepared queries that share the WHERE clause built by Where and filled by Bind. The first walks
 * unit_record rows in start order to count modules, per-port results and failures. The second
 * groups signal measurements by value into a histogram. Results land in the caller's YieldFigures,
 * which Json and Text format, deriving the ratios through FirstPassYield and FinalYield.
 */
#include "records/yield_report.h"

#include "records/unit_record.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace zel::records {

namespace {

// Per module, whether its earliest record passed and whether its latest one did; both start as the
// first record's result.
struct ModuleSeen {
  bool firstPassed = false;
  bool lastPassed = false;
};

// The WHERE clause both queries share, on the records' alias `r`.
QString Where(const ReportFilter& filter) {
  // Terms must stay in the order Bind adds values: since first, then station. An empty filter
  // gives an empty string, so callers can start their own WHERE.
  QStringList terms;
  if (filter.since) terms << QStringLiteral("r.started_at >= ?");
  if (!filter.station.isEmpty()) terms << QStringLiteral("r.station = ?");
  return terms.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

void Bind(QSqlQuery& query, const ReportFilter& filter) {
  // The bound value is the stored text form, so the comparison with started_at is on text, which
  // orders like time because both are UTC at the same fixed width.
  if (filter.since) query.addBindValue(UnitRecord::StoredTime(*filter.since));
  if (!filter.station.isEmpty()) query.addBindValue(filter.station);
}

QJsonValue Ratio(const std::optional<double>& value) {
  // Null, not 0, when there are no modules, so no data stays distinct from a zero yield.
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString Percent(const std::optional<double>& value) {
  // One decimal place of a ratio: 0.875 gives "87.5 %", and no value gives "-".
  return value ? QString::number(*value * 100.0, 'f', 1) + QStringLiteral(" %")
               : QStringLiteral("-");
}

}  // namespace

std::optional<QDateTime> ParseSince(const QString& text) {
  // A bare date is tried first and means the start of that day in local time; then a date and time
  // with milliseconds, then one without.
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (date.isValid()) return date.startOfDay();
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
  if (!time.isValid()) return std::nullopt;
  return time;
}

std::optional<double> YieldFigures::FirstPassYield() const {
  // No modules gives no ratio rather than a division by zero.
  if (modules == 0) return std::nullopt;
  return double(firstPassModules) / double(modules);
}

std::optional<double> YieldFigures::FinalYield() const {
  if (modules == 0) return std::nullopt;
  return double(finalPassModules) / double(modules);
}

QString ReadYield(const QSqlDatabase& db, const ReportFilter& filter, YieldFigures* figures) {
  *figures = YieldFigures();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // Ordering by start time, then uid for equal times, decides which record is a module's first and
  // which its last.
  query.prepare(QStringLiteral("SELECT r.serial, r.uid, r.station, r.port, r.outcome, "
                               "r.failure_code FROM unit_record r") +
                Where(filter) + QStringLiteral(" ORDER BY r.started_at, r.uid"));
  Bind(query, filter);
  if (!query.exec()) return QStringLiteral("cannot read the records: ") + query.lastError().text();

  QHash<QString, ModuleSeen> modules;
  QMap<std::pair<QString, QString>, YieldFigures::Port> ports;
  QHash<QString, qint64> failures;
  const QString pass = OutcomeName(Outcome::Pass);
  while (query.next()) {
    ++figures->records;
    const QString serial = query.value(0).toString();
    // A module is its serial. A record without one stands alone under its uid, and the two
    // prefixes keep a serial from colliding with a uid.
    const QString key = serial.isEmpty() ? QStringLiteral("record:") + query.value(1).toString()
                                         : QStringLiteral("serial:") + serial;
    const QString outcome = query.value(4).toString();
    const bool passed = outcome == pass;
    auto seen = modules.find(key);
    // The first sighting sets firstPassed; every later record only moves lastPassed. Example:
    // serial A fails then passes and serial B passes, giving 2 modules, 1 first-pass and 2 final.
    if (seen == modules.end()) seen = modules.insert(key, ModuleSeen{passed, passed});
    seen->lastPassed = passed;
    // QMap keeps the ports sorted by station, then port, and that is the order in which they are
    // listed.
    YieldFigures::Port& port = ports[{query.value(2).toString(), query.value(3).toString()}];
    ++port.tested;
    if (passed) {
      ++port.passed;
    } else {
      const QString code = query.value(5).toString();
      // A failure without a code is counted under its outcome name, such as timeout, so it still
      // appears in the Pareto.
      ++failures[code.isEmpty() ? outcome : code];
    }
  }
  figures->modules = modules.size();
  for (const ModuleSeen& seen : std::as_const(modules)) {
    if (seen.firstPassed) ++figures->firstPassModules;
    if (seen.lastPassed) ++figures->finalPassModules;
  }
  for (auto it = ports.begin(); it != ports.end(); ++it) {
    YieldFigures::Port port = it.value();
    port.station = it.key().first;
    port.port = it.key().second;
    figures->ports << port;
  }
  for (auto it = failures.begin(); it != failures.end(); ++it)
    figures->failures << YieldFigures::Failure{it.key(), it.value()};
  // Most frequent first; equal counts fall back to the reason's text, so the order does not depend
  // on hash order.
  std::sort(figures->failures.begin(), figures->failures.end(),
            [](const YieldFigures::Failure& a, const YieldFigures::Failure& b) {
              return a.count != b.count ? a.count > b.count : a.reason < b.reason;
            });

  QSqlQuery signal(db);
  signal.setForwardOnly(true);
  QString where = Where(filter);
  where = where.isEmpty() ? QStringLiteral(" WHERE m.name = 'signal'")
                          : where + QStringLiteral(" AND m.name = 'signal'");
  signal.prepare(QStringLiteral("SELECT m.value_number, COUNT(*) FROM measurement m JOIN "
                                "unit_record r ON r.uid = m.record_uid") +
                 where + QStringLiteral(" GROUP BY m.value_number"));
  Bind(signal, filter);
  if (!signal.exec())
    return QStringLiteral("cannot read the signal figures: ") + signal.lastError().text();
  while (signal.next()) {
    // Rows whose value_number is null, that is text values, are skipped.
    if (signal.value(0).isNull()) continue;
    // Values are rounded to whole figures and their counts merged: groups at 20.6 and 21.4 both
    // add to 21.
    figures->signal[qRound(signal.value(0).toDouble())] += signal.value(1).toLongLong();
  }
  return {};
}

QJsonObject YieldFigures::Json() const {
  QJsonArray portArray;
  for (const Port& port : ports) {
    portArray.append(QJsonObject{{QStringLiteral("station"), port.station},
                                 {QStringLiteral("port"), port.port},
                                 {QStringLiteral("tested"), port.tested},
                                 {QStringLiteral("passed"), port.passed}});
  }
  QJsonArray failureArray;
  for (const Failure& failure : failures) {
    failureArray.append(QJsonObject{{QStringLiteral("reason"), failure.reason},
                                    {QStringLiteral("count"), failure.count}});
  }
  QJsonArray histogram;
  // measured is the total over the histogram, reported beside it as the signal's count.
  qint64 measured = 0;
  for (auto it = signal.begin(); it != signal.end(); ++it) {
    histogram.append(
        QJsonObject{{QStringLiteral("value"), it.key()}, {QStringLiteral("count"), it.value()}});
    measured += it.value();
  }
  return {{QStringLiteral("records"), records},
          {QStringLiteral("modules"), modules},
          {QStringLiteral("first_pass_modules"), firstPassModules},
          {QStringLiteral("final_pass_modules"), finalPassModules},
          {QStringLiteral("first_pass_yield"), Ratio(FirstPassYield())},
          {QStringLiteral("final_yield"), Ratio(FinalYield())},
          {QStringLiteral("ports"), portArray},
          {QStringLiteral("failures"), failureArray},
          {QStringLiteral("signal"), QJsonObject{{QStringLiteral("unit"), QStringLiteral("rssi")},
                                                 {QStringLiteral("count"), measured},
                                                 {QStringLiteral("histogram"), histogram}}}};
}

QString YieldFigures::Text() const {
  QString text;
  text += QStringLiteral("records: %1\nmodules: %2\n").arg(records).arg(modules);
  text += QStringLiteral("first-pass yield: %1 (%2 of %3 modules)\n")
              .arg(Percent(FirstPassYield()))
              .arg(firstPassModules)
              .arg(modules);
  text += QStringLiteral("final yield: %1 (%2 of %3 modules)\n")
              .arg(Percent(FinalYield()))
              .arg(finalPassModules)
              .arg(modules);
  text += QStringLiteral("\nports (station, port: passed of tested):\n");
  // From ReadYield every port came from at least one record, so tested is at least 1 and the ratio
  // is defined.
  for (const Port& port : ports) {
    text += QStringLiteral("  %1, %2: %3 of %4 (%5)\n")
                .arg(port.station, port.port)
                .arg(port.passed)
                .arg(port.tested)
                .arg(Percent(double(port.passed) / double(port.tested)));
  }
  text += QStringLiteral("\nfailures (most frequent first):\n");
  if (failures.isEmpty()) text += QStringLiteral("  none\n");
  for (const Failure& failure : failures)
    text += QStringLiteral("  %1: %2\n").arg(failure.reason).arg(failure.count);
  text += QStringLiteral("\nsignal (rssi: records):\n");
  if (signal.isEmpty()) text += QStringLiteral("  none measured\n");
  for (auto it = signal.begin(); it != signal.end(); ++it)
    text += QStringLiteral("  %1: %2\n").arg(it.key(), 2).arg(it.value());
  return text;
}

}  // namespace zel::records
