#include "link/receive_buffer.h"

#include "link/text_ops.h"
#include "link/wire.h"

#include <algorithm>
#include <limits>

namespace zel {

namespace {

// The texts looked for with FindText in a growing buffer: the dispatcher's
// "contains" rows, then what the connection-test steps search their answer
// for. Each at most 64 bytes.
constexpr std::array<QByteArrayView, 10> kWatched = {
    wire::kBanner,
    wire::kEchoOffConfirmed,
    wire::kOk,
    wire::kSimPrefix,
    wire::kOperatorPrefix,
    wire::kSignalPrefix,
    wire::kSimPresent,
    wire::kQuote,
    wire::kSpace,
    wire::kComma,
};

constexpr bool AllFitOneWord() {
  for (QByteArrayView text : kWatched) {
    if (text.isEmpty() || text.size() > 64) return false;
  }
  return true;
}
static_assert(AllFitOneWord(), "a watched text must be 1 to 64 bytes");

constexpr qsizetype LongestWatched() {
  qsizetype longest = 0;
  for (QByteArrayView text : kWatched) longest = std::max(longest, text.size());
  return longest;
}

constexpr QByteArrayView kLineBreak = "\r\n";

bool EndsWithLineBreak(const QByteArray& bytes, qsizetype end) {
  return end >= 2 && bytes[end - 2] == '\r' && bytes[end - 1] == '\n';
}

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
  // The callers pass the wire constants themselves: compare addresses first.
  for (size_t w = 0; w < kWatched.size(); ++w) {
    if (kWatched[w].data() == text.data() && kWatched[w].size() == text.size()) return int(w);
  }
  for (size_t w = 0; w < kWatched.size(); ++w) {
    if (kWatched[w] == text) return int(w);
  }
  return -1;
}

}  // namespace

ReceiveBuffer::ReceiveBuffer() {
  static_assert(kWatched.size() <= kMaxWatched);
  Tables();
  firstStart_.fill(-1);
}

void ReceiveBuffer::NoteCharStart(qsizetype index, bool start) {
  const size_t word = size_t(index) / 64;
  if (word == charStarts_.size()) charStarts_.push_back(0);
  const uint64_t bit = uint64_t{1} << (index % 64);
  charStarts_[word] = start ? (charStarts_[word] | bit) : (charStarts_[word] & ~bit);
}

bool ReceiveBuffer::Append(char byte) {
  NoteCharStart(bytes_.size(), nextIsCharStart_);
  bytes_.append(byte);
  const ShiftAndTables& t = Tables();
  const uint64_t start = nextIsCharStart_ ? 1 : 0;
  const auto c = static_cast<unsigned char>(byte);
  const qsizetype end = bytes_.size();  // one past the byte just appended
  for (size_t w = 0; w < kWatched.size(); ++w) {
    partial_[w] = ((partial_[w] << 1) | start) & t.masks[w][c];
    if ((partial_[w] & t.doneBit[w]) && firstStart_[w] < 0) {
      firstStart_[w] = end - kWatched[w].size();
    }
  }
  // A lead byte's partner is never a character start, whatever its value.
  nextIsCharStart_ = !(nextIsCharStart_ && IsLeadByte(byte));

  if (byte != '\n' || !EndsWithLineBreak(bytes_, end)) return false;
  completedLineStart_ = lineStart_;
  lineStart_ = end;
  return true;
}

QByteArrayView ReceiveBuffer::CompletedLine() const {
  const qsizetype end = std::max(completedLineStart_, bytes_.size() - kLineBreak.size());
  return QByteArrayView(bytes_).sliced(completedLineStart_, end - completedLineStart_);
}

qsizetype ReceiveBuffer::CompletedLineFrameStart() const {
  const qsizetype text = completedLineStart_;
  if (text < 2) return text;
  const qsizetype pair = text - 2;
  return pair == 0 || EndsWithLineBreak(bytes_, pair) ? pair : text;
}

void ReceiveBuffer::Truncate(qsizetype size) {
  if (size >= bytes_.size()) return;
  size = std::max<qsizetype>(size, 0);
  bytes_.truncate(size);
  charStarts_.resize((size_t(size) + 63) / 64);
  reported_ = std::min(reported_, size);
  nextIsCharStart_ = size == 0 || !(IsCharStart(size - 1) && IsLeadByte(bytes_[size - 1]));

  // The first occurrence of a text stands if it ended within what is kept;
  // any other ends later still.
  for (size_t w = 0; w < kWatched.size(); ++w) {
    if (firstStart_[w] >= 0 && firstStart_[w] + kWatched[w].size() > size) firstStart_[w] = -1;
  }
  // A partial match is never longer than the longest watched text: the kept
  // tail of that length gives every one of them again.
  const ShiftAndTables& t = Tables();
  partial_.fill(0);
  for (qsizetype i = std::max<qsizetype>(0, size - LongestWatched()); i < size; ++i) {
    const uint64_t start = IsCharStart(i) ? 1 : 0;
    const auto c = static_cast<unsigned char>(bytes_[i]);
    for (size_t w = 0; w < kWatched.size(); ++w) {
      partial_[w] = ((partial_[w] << 1) | start) & t.masks[w][c];
    }
  }

  if (size == 0 || EndsWithLineBreak(bytes_, size)) {
    lineStart_ = size;
  } else {
    const qsizetype pair = bytes_.lastIndexOf(kLineBreak);
    lineStart_ = pair < 0 ? 0 : pair + kLineBreak.size();
  }
  completedLineStart_ = lineStart_;
}

void ReceiveBuffer::Clear() {
  bytes_.clear();
  charStarts_.clear();
  lineStart_ = 0;
  completedLineStart_ = 0;
  reported_ = 0;
  nextIsCharStart_ = true;
  partial_.fill(0);
  firstStart_.fill(-1);
}

void ReceiveBuffer::Release() {
  Clear();
  bytes_.squeeze();
  charStarts_.shrink_to_fit();
}

int ReceiveBuffer::Find(QByteArrayView text) const {
  if (text.size() > bytes_.size()) return -1;  // as FindText: no room for it
  const int w = WatchedIndex(text);
  if (w < 0) return FindText(bytes_, text);
  const qsizetype start = firstStart_[w];
  // FindText gives -1 for an occurrence beyond what its int position can name.
  if (start < 0 || start + 1 > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(start + 1);
}

bool ReceiveBuffer::Watches(QByteArrayView text) { return WatchedIndex(text) >= 0; }

bool ReceiveBuffer::EqualBytes(QByteArrayView text) const { return TextEquals(bytes_, text); }

}  // namespace zel
