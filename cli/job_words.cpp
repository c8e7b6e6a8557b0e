/*
 * Maps AT commands to the runner's step names, awaited answers and time limits by matching the
 * start of the trimmed command against a fixed table. It also turns the connection test's verdicts
 * and the module's refusal lines into printable events. AnswerName works out how a command's
 * information lines begin, and AskedByTheRunner uses that prefix to pick out the answer. Every
 * text built here passes through Words, which decodes GBK and trims.
 */
#include "cli/job_words.h"

#include "link/gbk.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel::cli {

namespace {

// Searched in order and the first entry whose command starts the trimmed command wins; both rate
// switches report the step "rate".
constexpr StepOfCommand kSteps[] = {
    {wire::kEchoOff, "echo-off", "the echo-off confirmation"},
    {wire::kSimQuery, "sim", "the SIM answer"},
    {wire::kOperatorQuery, "registration", "the registration answer"},
    {wire::kSignalQuery, "signal", "the signal answer"},
    {wire::kRate115200, "rate", "the OK to the rate switch"},
    {wire::kRate9600, "rate", "the OK to the rate switch"},
    {wire::kUploadStartWord, "upload-start", "the OK to the upload start"},
    {wire::kUploadEndWord, "upload-end", "PICTURE UPLOAD OK"},
    {wire::kMmsSendWord, "mms", "the MMS outcome"},
};

}  // namespace

StepOfCommand StepOf(QByteArrayView command) {
  for (const StepOfCommand& s : kSteps) {
    if (command.trimmed().startsWith(s.command.trimmed())) return s;
  }
  // Any command matching no entry falls to the generic "at" step, with an empty command view.
  return {{}, "at", "the final OK or ERROR"};
}

int TimeLimitMs(const JobRequest& job, QByteArrayView command) {
  // Only the MMS send waits for mmsTimeoutMs; every other command waits timeoutMs.
  return command.trimmed().startsWith(wire::kMmsSendWord) ? job.mmsTimeoutMs : job.timeoutMs;
}

QByteArray AnswerName(QByteArrayView command) {
  const QByteArrayView bare = command.trimmed();
  // The "AT" check ignores case, so "at+csq" passes; anything shorter than two bytes or not
  // starting with AT has no name.
  if (bare.size() < 2 || qstrnicmp(bare.data(), 2, "AT", 2) != 0) return {};
  const QByteArrayView rest = bare.sliced(2);
  qsizetype end = 0;
  while (end < rest.size() && !QByteArrayView("=?;").contains(rest[end])) ++end;
  return end == 0 ? QByteArray() : rest.first(end).toByteArray() + ':';
}

AtCommand AskedByTheRunner(const QByteArray& bytes) {
  AtCommand command{.bytes = bytes, .answerLogged = true, .anyLine = true};
  // Without a name, prefixes keep their default, and anyLine lets any non-notice line count as the
  // answer.
  if (const QByteArray name = AnswerName(bytes); !name.isEmpty()) command.prefixes = {name};
  return command;
}

QString Words(const QByteArray& gbkText) { return gbk::Decode(gbkText).trimmed(); }

// The fields are event, words, ok, last; SignalAbnormal, and any value outside the enum, falls
// through to the closing return.
VerdictEvent EventOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::SimPresent:
      return {"sim", Words(texts::VerdictSimPresent()), true, false};
    case Verdict::SimAbsent:
      return {"sim", Words(texts::VerdictSimAbsent()), false, true};
    case Verdict::Registered:
      return {"registration", Words(texts::VerdictRegistered()), true, false};
    case Verdict::NotRegistered:
      // The window shows no line for it; its logged answer is its trace.
      return {"registration", QStringLiteral("not registered on a network"), false, true};
    case Verdict::SignalNormal:
      return {"signal", Words(texts::VerdictSignalNormal()), true, true};
    case Verdict::SignalAbnormal:
      break;
  }
  return {"signal", Words(texts::VerdictSignalAbnormal()), false, true};
}

// The lines are compared exactly; a file-system error prints the window's own text, while every
// other line prints the module's words.
RefusalEvent EventOfRefusal(const QByteArray& line) {
  if (line == wire::kPictureDataErrorLine)
    return {QStringLiteral("picture-data-error"), Words(line)};
  if (line == wire::kFileSystemErrorLine) {
    return {QStringLiteral("file-system-error"), Words(texts::StatusFileSystemError())};
  }
  return {QStringLiteral("error"), Words(line)};
}

// trimmed also strips '\r', so "\r\n+CSQ: 20,0\r\n\r\nOK\r\n" gives ["+CSQ: 20,0", "OK"].
QList<QByteArray> AnswerLines(const QByteArray& answer) {
  QList<QByteArray> lines;
  for (const QByteArray& line : answer.split('\n')) {
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
  return lines;
}

}  // namespace zel::cli
