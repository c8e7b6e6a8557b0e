/*
 * Turns each port's stream of events into unit records. Take() opens a record at a port's first
 * event of a round. It collects that port's record lines or printed lines, its measurements, its
 * identity and the steps that ended. On the final event, Finish() works out the outcome, the
 * failure code and a result for every step of the plan, then hands the record to done_. open_
 * holds one slot per port, reused for the next round once Finish() clears its active flag, and
 * EndInterrupted() finishes every slot still active as aborted.
 */
#include "cli/record_book.h"

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/reporter.h"

#include <QUuid>

namespace zel::cli {

using records::Measurement;
using records::Outcome;
using records::StepResult;

RecordBook::RecordBook(RecordContext context, const JobRequest& job, QStringList ports, Done done)
    : context_(std::move(context)),
      test_(CommandWord(job.command)),
      plan_(Plan(job.command, job.identify)),
      ports_(std::move(ports)),
      done_(std::move(done)) {
  // One slot per port. event.port must be a valid index into ports_, here and in OpenFor().
  open_.resize(ports_.size());
}

QStringList RecordBook::Plan(Command command, bool identify) {
  QStringList plan{QStringLiteral("open"), QStringLiteral("echo-off")};
  if (identify) plan << QStringLiteral("identity");
  switch (command) {
    case Command::Check:
      plan << QStringLiteral("sim") << QStringLiteral("registration") << QStringLiteral("signal");
      break;
    case Command::Upload:
      plan << QStringLiteral("upload");
      break;
    case Command::Send:
      plan << QStringLiteral("upload") << QStringLiteral("mms");
      break;
    case Command::Rate:
      plan << QStringLiteral("rate");
      break;
    case Command::At:
      plan << QStringLiteral("at");
      break;
  }
  return plan;
}

Outcome RecordBook::OutcomeOf(int exitCode) {
  switch (exitCode) {
    case kSucceeded:
      return Outcome::Pass;
    case kModuleFailed:
      return Outcome::Fail;
    case kTimedOut:
      return Outcome::Timeout;
    case kInterrupted:
      return Outcome::Aborted;
    // Any exit code but these four, kBadUsage or kPortFailed for example, counts as an error.
    default:
      return Outcome::Error;
  }
}

QString RecordBook::FailureCode(int exitCode, const QString& failedStep, const QString& reason) {
  switch (exitCode) {
    case kSucceeded:
      return {};
    case kTimedOut:
      return QStringLiteral("timeout");
    case kInterrupted:
      return QStringLiteral("interrupted");
    case kBadUsage:
      return QStringLiteral("input");
    case kPictureChanged:
      return QStringLiteral("picture-changed");
    case kPortFailed:
      // A port failure whose reason names a restart is told apart from other port failures.
      // Otherwise a failure in "open" gives "open-failed", and one in any later step gives
      // "port-lost".
      if (reason.startsWith(QLatin1String("the module restarted")) ||
          reason.startsWith(QLatin1String("the module keeps restarting")))
        return QStringLiteral("module-restarted");
      return failedStep == QLatin1String("open") ? QStringLiteral("open-failed")
                                                 : QStringLiteral("port-lost");
    default:
      break;
  }
  // The remaining codes, module failures among them, are named by the step that failed. A step not
  // in this table, such as "open", gives "module-failed".
  static const QList<std::pair<QLatin1String, QLatin1String>> byStep = {
      {QLatin1String("echo-off"), QLatin1String("echo-off-refused")},
      {QLatin1String("identity"), QLatin1String("identity-refused")},
      {QLatin1String("sim"), QLatin1String("sim-missing")},
      {QLatin1String("registration"), QLatin1String("not-registered")},
      {QLatin1String("signal"), QLatin1String("signal-low")},
      {QLatin1String("upload"), QLatin1String("upload-refused")},
      {QLatin1String("mms"), QLatin1String("mms-failed")},
      {QLatin1String("rate"), QLatin1String("rate-refused")},
      {QLatin1String("at"), QLatin1String("at-error")},
  };
  for (const auto& [step, code] : byStep) {
    if (failedStep == step) return code;
  }
  return QStringLiteral("module-failed");
}

QString RecordBook::StepEnded(const QString& event, bool* passed) {
  *passed = true;
  // Only these events end a step. "uploaded" ends upload, "mms-sent" ends mms, and "mms-failed"
  // ends it failed; any other name gives an empty step. Take() may still mark a step failed from
  // the event's "ok" field.
  if (event == QLatin1String("open") || event == QLatin1String("echo-off") ||
      event == QLatin1String("identity") || event == QLatin1String("rate") ||
      event == QLatin1String("sim") || event == QLatin1String("registration") ||
      event == QLatin1String("signal"))
    return event;
  if (event == QLatin1String("uploaded")) return QStringLiteral("upload");
  if (event == QLatin1String("mms-sent")) return QStringLiteral("mms");
  if (event == QLatin1String("mms-failed")) {
    *passed = false;
    return QStringLiteral("mms");
  }
  return {};
}

RecordBook::Open& RecordBook::OpenFor(const PortEvent& event) {
  Open& open = open_[event.port];
  // A slot left inactive by Finish() is reset whole before the new record's fields are filled, so
  // nothing carries over from the round before.
  if (!open.active) {
    open = Open();
    open.active = true;
    records::UnitRecord& r = open.record;
    r.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.runUid = context_.runUid;
    r.station = context_.station;
    r.operatorName = context_.operatorName;
    r.test = test_;
    r.port = ports_.at(event.port);
    r.portIndex = event.port;
    // The round comes from the event's "round" field, and a missing or zero value gives round 1.
    r.round = std::max(1, event.fields.value(QStringLiteral("round")).toInt());
    r.started = QDateTime::currentDateTimeUtc();
  }
  return open;
}

void RecordBook::Take(const PortEvent& event) {
  // Progress and summary events neither open a record nor add to it.
  if (event.progress || event.name == QLatin1String("summary")) return;
  Open& open = OpenFor(event);
  // A record line goes only into the conversation, and handling stops there. Its event is neither
  // printed nor judged as a step.
  if (!event.recordLine.isEmpty()) {
    open.conversation += event.recordLine;
    open.conversation += '\n';
    return;
  }
  // Every other event is kept as a printed line, which becomes the conversation when no record
  // line arrived.
  open.printed << PlainLine(ports_.at(event.port), event);
  if (event.final) {
    // The final event's own serial and revision fields replace any taken from the identity event.
    open.record.serial = event.fields.value(QStringLiteral("serial")).toString();
    open.record.revision = event.fields.value(QStringLiteral("revision")).toString();
    Finish(open, event.exitCode, event.text, std::max<qint64>(0, event.elapsedMs));
    return;
  }
  if (event.name == QLatin1String("measurement")) {
    Measurement m;
    m.step = event.fields.value(QStringLiteral("step")).toString();
    m.name = event.fields.value(QStringLiteral("name")).toString();
    const QJsonValue value = event.fields.value(QStringLiteral("value"));
    // A string value stays a string. Anything else is read as a number, so a missing value gives
    // 0.
    m.value = value.isString() ? QVariant(value.toString()) : QVariant(value.toDouble());
    m.unit = event.fields.value(QStringLiteral("unit")).toString();
    if (event.fields.contains(QStringLiteral("low")))
      m.low = event.fields.value(QStringLiteral("low")).toDouble();
    if (event.fields.contains(QStringLiteral("high")))
      m.high = event.fields.value(QStringLiteral("high")).toDouble();
    if (event.fields.contains(QStringLiteral("passed")))
      m.passed = event.fields.value(QStringLiteral("passed")).toBool();
    open.record.measurements << m;
    return;
  }
  if (event.name == QLatin1String("identity")) {
    open.record.serial = event.fields.value(QStringLiteral("serial")).toString();
    open.record.revision = event.fields.value(QStringLiteral("revision")).toString();
  }
  bool passed = true;
  const QString step = StepEnded(event.name, &passed);
  const QJsonValue ok = event.fields.value(QStringLiteral("ok"));
  if (ok.isBool() && !ok.toBool()) passed = false;
  if (step.isEmpty()) return;
  // Removing the step first keeps a repeated step only once, at its latest place in the order.
  open.done.removeAll(step);  // a module that restarted does a step again
  open.done << step;
  // Only the first step that failed is kept as the failed step.
  if (!passed && open.failedStep.isEmpty()) {
    open.failedStep = step;
    open.failedMessage = event.text;
  }
}

void RecordBook::Finish(Open& open, int exitCode, const QString& reason, qint64 elapsedMs) {
  records::UnitRecord& r = open.record;
  r.exitCode = exitCode;
  r.reason = reason;
  r.durationMs = elapsedMs;
  r.outcome = OutcomeOf(exitCode);
  // The step the job ended in: the one that ended failed, or else the
  // first of the plan that had not ended.
  QString failing = open.failedStep;
  // With no failed step, as when a timeout or interrupt comes while waiting, the first planned
  // step not yet done is blamed. A check job done through "sim" that times out blames
  // "registration".
  if (exitCode != kSucceeded && failing.isEmpty()) {
    for (const QString& step : plan_) {
      if (!open.done.contains(step)) {
        failing = step;
        break;
      }
    }
  }
  r.failureCode = FailureCode(exitCode, failing, reason);
  if (r.serial == QLatin1String("unknown")) r.serial.clear();
  if (r.revision == QLatin1String("unknown")) r.revision.clear();

  // accounted sums the durations given to earlier steps, so the failing or at step gets the time
  // left. For example, 5000 ms elapsed with open at 200 and echo-off at 300 leaves 4500 ms.
  qint64 accounted = 0;
  bool reached = false;  // past the failing step: the rest did not run
  for (const QString& name : plan_) {
    StepResult step;
    step.name = name;
    for (const Measurement& m : r.measurements) {
      // A step's duration comes from its "duration" measurement, read as seconds and rounded to
      // milliseconds.
      if (m.step == name && m.name == QLatin1String("duration"))
        step.durationMs = qRound64(m.value.toDouble() * 1000.0);
    }
    if (reached) {
      step.outcome = Outcome::Skipped;
      step.durationMs = 0;
    } else if (name == failing && exitCode != kSucceeded) {
      step.outcome = r.outcome == Outcome::Pass ? Outcome::Fail : r.outcome;
      // The failing step takes the record's outcome, so a timeout shows as Timeout on that step.
      // If the step never ended, it gets the leftover time; if it ended failed, it keeps its
      // measured duration.
      if (!open.done.contains(name)) step.durationMs = std::max<qint64>(0, elapsedMs - accounted);
      step.message = reason;
      reached = true;
    } else if (!open.done.contains(name) && name != QLatin1String("at")) {
      // A step the job never reached, though it ended without a failure
      // (an interrupt between two steps).
      step.outcome = Outcome::Skipped;
    } else if (name == QLatin1String("at")) {
      // An at step that did not fail takes the elapsed time not given to earlier steps, in place
      // of any measured duration.
      step.durationMs = std::max<qint64>(0, elapsedMs - accounted);
    }
    accounted += step.durationMs;
    r.steps << step;
  }
  // The record began when its round did.
  r.started = QDateTime::currentDateTimeUtc().addMSecs(-elapsedMs);
  // With no record lines at all, the printed lines, one per line, make the conversation.
  const QString conversation = open.conversation.isEmpty()
                                   ? open.printed.join(QLatin1Char('\n')) + QLatin1Char('\n')
                                   : QString::fromUtf8(open.conversation);
  open.active = false;
  done_(r, conversation);
}

void RecordBook::EndInterrupted() {
  for (Open& open : open_) {
    if (!open.active) continue;
    // The elapsed time runs from the record's start, set when the port's first event of the round
    // arrived.
    Finish(open, kInterrupted, QStringLiteral("interrupted"),
           open.record.started.msecsTo(QDateTime::currentDateTimeUtc()));
  }
}

}  // namespace zel::cli
