#pragma once
// The figures a line's supervisor asks of the store: records, modules (each
// serial once; a record without a serial is a module of its own), first-pass
// yield (modules whose first record passed, over modules: a module that
// failed and then passed counts as failed), final yield (modules whose last
// record passed), each station's ports tested and passed (a worn socket
// shows), the failure Pareto (failure code and count, the most frequent
// first) and the signal's distribution.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace zel::records {

struct ReportFilter {
  std::optional<QDateTime> since;  // records that began then or later
  QString station;                 // empty: every station
};

struct YieldFigures {
  struct Port {
    QString station;
    QString port;
    qint64 tested = 0;
    qint64 passed = 0;
  };
  struct Failure {
    QString reason;  // the failure code
    qint64 count = 0;
  };

  qint64 records = 0;
  qint64 modules = 0;
  qint64 firstPassModules = 0;
  qint64 finalPassModules = 0;
  QList<Port> ports;
  QList<Failure> failures;
  QMap<int, qint64> signal;  // CSQ figure -> records that measured it

  // Over modules; nullopt when there is none.
  std::optional<double> FirstPassYield() const;
  std::optional<double> FinalYield() const;

  QJsonObject Json() const;
  QString Text() const;
};

// Empty on success; otherwise why the figures could not be read.
QString ReadYield(const QSqlDatabase& db, const ReportFilter& filter, YieldFigures* figures);

// "2026-12-13" (local midnight) or an ISO date and time; nullopt when neither.
std::optional<QDateTime> ParseSince(const QString& text);

}  // namespace zel::records
