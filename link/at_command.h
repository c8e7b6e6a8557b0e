#pragma once
// One AT command as the channel queues it: its bytes, what answers it (its
// information lines, the final results that end it, an interim line), and
// the handler that hears that answer and nothing else.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <functional>

namespace zel {

enum class AnswerEnd : uint8_t {
  Ok,       // "OK"
  Error,    // "ERROR", "+CME ERROR: <err>" or "+CMS ERROR: <err>": the module refused it
  Outcome,  // one of the module's own final results that the command names
};

struct AtAnswer {
  AnswerEnd end = AnswerEnd::Ok;
  // The answer as the module framed it, the line breaks before each line
  // included: its information lines and its final result line (its echo too,
  // when the command takes its echo as part of the answer). Bytes shown
  // already as unrecognised are left out, as the monitor shows them once.
  QByteArray bytes = {};
  QByteArray finalLine = {};  // the line that ended it, without its line breaks
  bool echoed = false;        // the command's echo came before it
};

struct AtCommand {
  QByteArray bytes = {};  // as written, its line end included
  bool logged = true;     // shown in the monitor after its label
  // Its answer is shown as it ends, after the module's label (for a handler
  // that shows nothing of its own).
  bool answerLogged = false;
  // Information lines begin with one of these (case aside).
  QList<QByteArray> prefixes = {};
  // Every other line that is no known notice and does not begin with '+' is
  // information too (a bare serial number, a raw command's answer).
  bool anyLine = false;
  // An OK before any information line does not answer it: it answers a
  // command written alongside.
  bool needsInformation = false;
  // Its echo is part of its answer (the echo-off command's), not a notice.
  bool echoInAnswer = false;
  // The module has just restarted and echoes: a final result before the
  // echo answers something else (picture bytes it took for a command line).
  bool answerFollowsEcho = false;
  // The module's own final results that end it, besides the standard ones.
  QList<QByteArrayView> outcomes = {};
  // A line that reports progress and leaves the command pending.
  QByteArrayView interim = {};
  std::function<void(const AtAnswer&)> onAnswer = {};
  std::function<void(const AtAnswer&)> onInterim = {};
};

}  // namespace zel
