/*
 * Classifies a complete line as a final result by checking it against four terminators in table
 * order, exactly or by prefix as each entry says; the first match gives the result, and a line
 * none matches gives None.
 */
#include "link/final_result.h"

#include "link/wire.h"

#include <array>

namespace zel {

namespace {

struct Terminator {
  QByteArrayView text;
  bool prefix;  // the line begins with `text`; else it is `text` exactly
  FinalResult result;
};

constexpr std::array<Terminator, 4> kTerminators = {{
    {wire::kOkLine, false, FinalResult::Ok},
    {wire::kErrorLine, false, FinalResult::Error},
    {wire::kCmeErrorPrefix, true, FinalResult::Error},
    {wire::kCmsErrorPrefix, true, FinalResult::Error},
}};

}  // namespace

FinalResult FinalResultOf(QByteArrayView line) {
  for (const Terminator& t : kTerminators) {
    if (t.prefix ? line.startsWith(t.text) : line == t.text) return t.result;
  }
  return FinalResult::None;
}

}  // namespace zel
