#include "link/unsolicited_table.h"

#include "link/wire.h"

#include <array>

namespace zel {

namespace {

using enum LineTest;

constexpr std::array<UnsolicitedRow, 24> kUnsolicitedTable = {{
    // A call: it rings, is named, ends.
    {.text = wire::kRing, .test = Equals},
    {.text = wire::kCallRing, .test = Prefix},
    {.text = wire::kCallerId, .test = Prefix},
    {.text = wire::kNoCarrier, .test = Equals},
    // Registration on the network and its indicators; packet-domain events.
    {.text = wire::kNetworkRegistration, .test = Prefix},
    {.text = wire::kGprsRegistration, .test = Prefix},
    {.text = wire::kEpsRegistration, .test = Prefix},
    {.text = wire::kIndicatorEvent, .test = Prefix},
    {.text = wire::kTimeZone, .test = Prefix},
    {.text = wire::kPacketDomainEvent, .test = Prefix},
    {.text = wire::kSimState, .test = Prefix},
    // Messages: stored, delivered whole, broadcast, status reports, USSD.
    {.text = wire::kMessageStored, .test = Prefix},
    {.text = wire::kMessageDelivered, .test = Prefix},
    {.text = wire::kBroadcastMessage, .test = Prefix},
    {.text = wire::kStatusReport, .test = Prefix},
    {.text = wire::kSupplementaryService, .test = Prefix},
    // The module's own indications (SIM ready, phone book ready, ...).
    {.text = wire::kIndication, .test = Prefix, .except = wire::kBannerIndication},
    // Other makes' own.
    {.text = wire::kVendorIndication, .test = Prefix},
    {.text = wire::kVendorSignal, .test = Prefix},
    {.text = wire::kCallReady, .test = Equals},
    {.text = wire::kSmsReady, .test = Equals},
    {.text = wire::kSystemStart, .test = Equals},
    {.text = wire::kToolkitIndication, .test = Prefix},
    {.text = wire::kToolkitProactive, .test = Prefix},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `line` begins with the number `text` ends in: no further digit follows.
bool BeginsWithNumber(QByteArrayView line, QByteArrayView text) {
  return line.startsWith(text) && (line.size() == text.size() || !IsDigit(line[text.size()]));
}

bool RowTakes(const UnsolicitedRow& row, QByteArrayView line) {
  const bool hit = row.test == Equals ? line == row.text : line.startsWith(row.text);
  return hit && (row.except.isEmpty() || !BeginsWithNumber(line, row.except));
}

}  // namespace

std::span<const UnsolicitedRow> UnsolicitedTable() { return kUnsolicitedTable; }

QByteArrayView NoticeKindOf(QByteArrayView line) {
  for (const UnsolicitedRow& row : kUnsolicitedTable) {
    if (RowTakes(row, line)) return row.text.endsWith(':') ? row.text.chopped(1) : row.text;
  }
  return {};
}

}  // namespace zel
