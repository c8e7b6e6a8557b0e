#pragma once
// Builds each port's records from the runner's own events, the same ones
// --json prints: a record per port and round, with the module's identity,
// the steps of the job in order (each passed, failed, or not run), the
// measurements, the outcome and a stable failure code. The store and the
// JUnit report take the records from here, so neither depends on how the
// job runs. Main thread only.

#include "cli/job_request.h"
#include "cli/port_event.h"
#include "records/unit_record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zel::cli {

// Who and where: the same for every record of the run.
struct RecordContext {
  QString runUid;
  QString station;
  QString operatorName;
};

class RecordBook {
 public:
  // A finished record and the port's conversation in it (its record's lines,
  // or the lines printed for it where no record was kept).
  using Done = std::function<void(const records::UnitRecord&, const QString& conversation)>;

  RecordBook(RecordContext context, const JobRequest& job, QStringList ports, Done done);

  void Take(const PortEvent& event);
  // The run was interrupted: every record under way ends as aborted.
  void EndInterrupted();

  // The steps of `command`, in order: open, echo-off, identity (when asked
  // for), then the command's own.
  static QStringList Plan(Command command, bool identify);
  // A stable code for why a record did not pass; empty for a pass.
  static QString FailureCode(int exitCode, const QString& failedStep, const QString& reason);
  static records::Outcome OutcomeOf(int exitCode);

 private:
  struct Open {
    bool active = false;
    records::UnitRecord record;
    QStringList done;       // steps that ended, in order
    QString failedStep;     // a step that ended failed
    QString failedMessage;  // its words
    QByteArray conversation;
    QStringList printed;
  };

  Open& OpenFor(const PortEvent& event);
  void Finish(Open& open, int exitCode, const QString& reason, qint64 elapsedMs);
  // The step an event ends, with whether it passed; empty when it ends none.
  static QString StepEnded(const QString& event, bool* passed);

  const RecordContext context_;
  const QString test_;
  const QStringList plan_;
  const QStringList ports_;
  const Done done_;
  QList<Open> open_;  // per port
};

}  // namespace zel::cli
