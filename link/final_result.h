#pragma once
// The final results that end an answer (3GPP TS 27.007's OK, ERROR,
// "+CME ERROR:" and "+CMS ERROR:"). The channel asks it of every complete
// line, and the runner's identity questions ask it of theirs, so both end an
// answer at the same line. This module's own outcomes (PICTURE UPLOAD OK and
// the like) end only the commands that name them.

#include <QByteArrayView>
#include <cstdint>

namespace zel {

enum class FinalResult : uint8_t {
  None,   // not a final result: the answer goes on
  Ok,     // "OK"
  Error,  // "ERROR", "+CME ERROR: <err>" or "+CMS ERROR: <err>"
};

// What `line` (a complete line, its line end left off) is.
FinalResult FinalResultOf(QByteArrayView line);

}  // namespace zel
