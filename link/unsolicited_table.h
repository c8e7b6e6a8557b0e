#pragma once
// The notices we know by name: unsolicited result codes of 3GPP TS 27.007,
// this module's own indications and those of other makes. One row per code:
// the line's text, how it is tested, and a text that, standing at the line's
// start as a whole number, keeps the line out (the banner's indication,
// which means a restart). The list only names notices: a line on no list
// that no command claims is a notice all the same, of the kind "other".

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

// The kind a complete line (without its "\r\n") is known by: its row's text
// less a closing ':' ("+CREG", "RING", "Call Ready"); empty for a line on no row.
QByteArrayView NoticeKindOf(QByteArrayView line);
// Whether the line is on a row.
inline bool IsUnsolicited(QByteArrayView line) { return !NoticeKindOf(line).isEmpty(); }

}  // namespace zel
