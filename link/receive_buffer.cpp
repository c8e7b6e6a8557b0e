#include "link/receive_buffer.h"

#include "link/text_ops.h"
#include "link/wire.h"

#include <algorithm>

namespace zel {

namespace {

// The texts the dispatcher tests with "contains". Each at most 64 bytes.
constexpr std::array<QByteArrayView, 6> kWatched = {
    wire::kBanner,    wire::kEchoOffConfirmed, wire::kOk,
    wire::kSimPrefix, wire::kOperatorPrefix,   wire::kSignalPrefix,
};

struct ShiftAndTables {
  // masks[w][c]: bit k set when byte c equals byte k of watched text w.
  std::array<std::array<uint64_t, 256>, kWatched.size()> masks{};
  std::array<uint64_t, kWatched.size()> doneBit{};

  ShiftAndTables() {
    for (size_t w = 0; w < kWatched.size(); ++w) {
      const QByteArrayView text = kWatched[w];
      for (qsizetype k = 0; k < text.size(); ++k) {
        masks[w][static_cast<unsigned char>(text[k])] |= uint64_t{1} << k;
      }
      doneBit[w] = uint64_t{1} << (text.size() - 1);
    }
  }
};

const ShiftAndTables& Tables() {
  static const ShiftAndTables tables;
  return tables;
}

int WatchedIndex(QByteArrayView text) {
  for (size_t w = 0; w < kWatched.size(); ++w) {
    if (kWatched[w].data() == text.data() && kWatched[w].size() == text.size()) return int(w);
  }
  for (size_t w = 0; w < kWatched.size(); ++w) {
    if (kWatched[w] == text) return int(w);
  }
  return -1;
}

}  // namespace

static_assert(kWatched.size() <= 8);

ReceiveBuffer::ReceiveBuffer() { Tables(); }

void ReceiveBuffer::Append(char byte) {
  bytes_.append(byte);
  const ShiftAndTables& t = Tables();
  const uint64_t start = nextIsCharStart_ ? 1 : 0;
  const auto c = static_cast<unsigned char>(byte);
  for (size_t w = 0; w < kWatched.size(); ++w) {
    partial_[w] = ((partial_[w] << 1) | start) & t.masks[w][c];
    if (partial_[w] & t.doneBit[w]) found_[w] = true;
  }
  // A lead byte's partner is never a character start, whatever its value.
  nextIsCharStart_ = !(nextIsCharStart_ && IsLeadByte(byte));
}

void ReceiveBuffer::Clear() {
  bytes_.clear();
  nextIsCharStart_ = true;
  partial_.fill(0);
  found_.fill(false);
}

void ReceiveBuffer::Release() {
  Clear();
  bytes_.squeeze();
}

bool ReceiveBuffer::Contains(QByteArrayView text) const {
  const int w = WatchedIndex(text);
  if (w >= 0) return found_[w];
  return FindText(bytes_, text) != -1;
}

bool ReceiveBuffer::Equals(QByteArrayView text) const {
  return TextEquals(bytes_, text);
}

}  // namespace zel
