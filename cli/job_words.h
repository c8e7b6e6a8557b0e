#pragma once
// The runner's words for what the station does and says: the step a
// command belongs to, what its time limit awaits, the verdicts' events, and
// the window's own texts without their line breaks.

#include "cli/job_request.h"
#include "link/at_command.h"
#include "link/dialogue_events.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace zel::cli {

struct StepOfCommand {
  QByteArrayView command;
  const char* step;     // "echo-off", "sim", ..., "at" for any other command
  const char* awaited;  // "the SIM answer", ...
};

StepOfCommand StepOf(QByteArrayView command);

// How long the job waits for a command's answer: the MMS outcome as long as
// a network may take, any other answer --timeout.
int TimeLimitMs(const JobRequest& job, QByteArrayView command);

// "+CREG:" for "AT+CREG?\r\n": how a command's own information lines
// begin; empty for a command without a name.
QByteArray AnswerName(QByteArrayView command);

// A command the runner asks itself (a raw command, an identity question):
// every line that is no notice is its answer, which is logged as it ends.
AtCommand AskedByTheRunner(const QByteArray& bytes);

// A window text (GBK) as the runner prints it: without the line breaks that
// frame it in the monitor.
QString Words(const QByteArray& gbkText);

// A verdict of the connection test as its event says it.
struct VerdictEvent {
  const char* event;  // "sim", "registration", "signal"
  QString words;
  bool ok;
  bool last;  // the test ends with it
};
VerdictEvent EventOf(Verdict verdict);

// How a failure the module states is reported: its event ("error",
// "picture-data-error", "file-system-error") and its text.
struct RefusalEvent {
  QString event;
  QString words;
};
RefusalEvent EventOfRefusal(const QByteArray& line);

// A raw command's answer, line by line, blank lines left out.
QList<QByteArray> AnswerLines(const QByteArray& answer);

}  // namespace zel::cli
