#pragma once
// One unit's record, as test executives keep them: what was tested, where
// (station, socket), by whom, on which module, when and for how long, its
// outcome with a stable failure code, and each step with its measurements.
// Every round on every port is a record of its own; a retest is a new one.
// Plain values: it crosses from the runner's main thread to the writer's.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace zel::records {

// The record's outcome. Pass: every step passed. Fail: the module answered
// with a failure (a failed measurement among them). Error: the station could
// not finish the test (a port, the input). Timeout: an awaited answer did not
// come. Aborted: the run was interrupted.
enum class Outcome { Pass, Fail, Error, Timeout, Aborted, Skipped };

QString OutcomeName(Outcome outcome);  // "pass", "fail", ...
std::optional<Outcome> OutcomeFromName(const QString& name);

struct Measurement {
  QString step;  // the step that measured it: "signal", "open", ...
  QString name;  // "signal", "sim", "operator", "upload_rate", "duration", ...
  // A number (double) or a text (QString).
  QVariant value;
  QString unit;  // empty when it has none
  std::optional<double> low;
  std::optional<double> high;
  std::optional<bool> passed;  // set where the step has limits

  bool IsNumber() const { return value.typeId() == QMetaType::Double; }
  // "21 rssi", "CHINA MOBILE", "0.012 s"
  QString ValueText() const;
};

struct StepResult {
  QString name;  // open, echo-off, identity, sim, registration, signal, upload, mms, rate, at
  Outcome outcome = Outcome::Pass;
  qint64 durationMs = 0;
  QString message;  // why it failed; empty when it passed
};

struct UnitRecord {
  QString uid;     // unique: the key forwarding checks, so a record lands once
  QString runUid;  // the runner process's run
  QString station;
  QString operatorName;
  QString test;       // the job: "check", "send", ...
  QString port;       // as given: "COM3", "/dev/ttyUSB0"
  int portIndex = 0;  // its place among the ports given, from 0
  QString serial;     // empty when not asked for or unknown
  QString revision;
  int round = 1;
  QDateTime started;  // UTC
  qint64 durationMs = 0;
  Outcome outcome = Outcome::Pass;
  QString failureCode;  // empty on a pass: "sim-missing", "timeout", ...
  QString reason;       // the runner's words for the outcome
  int exitCode = 0;
  QList<StepResult> steps;
  QList<Measurement> measurements;

  // The time format kept in the store: UTC to the millisecond, sortable as text.
  static QString StoredTime(const QDateTime& time);
};

}  // namespace zel::records
