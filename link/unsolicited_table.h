#pragma once
// The lines a module sends on its own, as data beside the reply table:
// unsolicited result codes and the module's own indications. One row per
// code: the line's text, how it is tested, and a text that, standing at the
// line's start as a whole number, keeps the line out (the banner's
// indication, which its own reply row takes).

#include <QByteArrayView>
#include <cstdint>
#include <span>

namespace zel {

enum class LineTest : uint8_t {
  Equals,  // the line is exactly `text`
  Prefix,  // the line begins with `text` ("+CMT:" does not take "+CMTI: ...")
};

struct UnsolicitedRow {
  QByteArrayView text;
  LineTest test;
  QByteArrayView except = {};
};

std::span<const UnsolicitedRow> UnsolicitedTable();

// Whether a complete line (without its "\r\n") is one a module sends on its own.
bool IsUnsolicited(QByteArrayView line);

}  // namespace zel
