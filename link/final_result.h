#pragma once
// The terminator table: the final result codes that end an answer. The
// channel asks it of every complete line before the reply rows see the
// buffer, and the runner's identity questions ask it of theirs, so both end
// an answer at the same line.

#include <QByteArrayView>
#include <cstdint>

namespace zel {

enum class FinalResult : uint8_t {
  None,   // not a final result: the answer goes on
  Ok,     // "OK"
  Error,  // "ERROR", or "+CME ERROR: <err>"
};

// What `line` (a complete line, its line end left off) is.
FinalResult FinalResultOf(QByteArrayView line);

}  // namespace zel
