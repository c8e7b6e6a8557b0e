#pragma once
// The run as a JUnit XML report that the strictest readers in use accept
// (the Jenkins xunit plugin's schema, the Ant schema): a testsuites root; a
// testsuite per port (with --repeat, per port and round) with its name,
// counts, time, timestamp and hostname, and as its properties the station,
// the operator, the module's identity, the outcome and the measurements; a
// testcase per step of the job (open, echo-off, identity, sim, registration,
// signal, upload, mms, rate, at) with only a name, a classname and a time, a
// failure or an error on the step that failed (the module answered with a
// failure; else the station could not finish: a port, a timeout, an
// interrupt) and a skipped on the steps that did not run; the port's
// conversation in the suite's system-out.

#include "records/unit_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

namespace zel::cli {

class JunitReport {
 public:
  // `ports` as given; `suiteName` names the run ("zelmoran-cli check");
  // `repeated`: the job runs in rounds (--repeat), and each suite names its round.
  JunitReport(QString suiteName, QStringList ports, bool repeated);

  // Main thread: each record as it ends, with the port's conversation in it.
  void Add(const records::UnitRecord& record, const QString& conversation);

  // Writes the report to a temporary file in the folder of `path` and
  // renames it into place, so `path` holds the whole report or what it held
  // before. Empty on success; otherwise why it could not be written.
  QString Write(const QString& path) const;

 private:
  struct Suite {
    records::UnitRecord record;
    QString conversation;
  };

  QByteArray Xml() const;

  const QString suiteName_;
  const QStringList ports_;
  const bool repeated_;
  QElapsedTimer clock_;
  QList<Suite> suites_;
};

}  // namespace zel::cli
