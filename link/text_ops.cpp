#include "link/text_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zel {

namespace {

QByteArray Join(std::initializer_list<QByteArrayView> parts) {
  qsizetype total = 0;
  for (QByteArrayView p : parts) total += p.size();
  QByteArray out;
  out.reserve(total);
  for (QByteArrayView p : parts) out.append(p);
  return out;
}

// Reads the character at `i` as TextToInt sees it and moves past it: the
// full-width forms of ASCII read as their ASCII counterparts, any other
// two-byte character (or a lead byte at the very end) as a byte that is
// neither white space, sign nor digit. Reading character by character lets
// a number at the front of a long text cost no more than the number.
char NextFolded(QByteArrayView text, qsizetype& i) {
  const char b = text[i++];
  if (!IsLeadByte(b)) return b;
  if (i >= text.size()) return b;
  const auto lead = static_cast<unsigned char>(b);
  const auto trail = static_cast<unsigned char>(text[i++]);
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return static_cast<char>(trail - 0x80);
  if (lead == 0xA1 && trail == 0xA1) return ' ';
  return b;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

QByteArray JoinText(std::initializer_list<QByteArrayView> parts) { return Join(parts); }
QByteArray JoinBytes(std::initializer_list<QByteArrayView> parts) { return Join(parts); }

bool TextEquals(QByteArrayView a, QByteArrayView b) {
  return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

int FindText(QByteArrayView text, QByteArrayView sought) {
  const qsizetype n = text.size();
  const qsizetype m = sought.size();
  if (m == 0) return -1;
  for (qsizetype i = 0; i + m <= n; i += IsLeadByte(text[i]) ? 2 : 1) {
    if (std::memcmp(text.data() + i, sought.data(), m) == 0) {
      return i + 1 > std::numeric_limits<int>::max() ? -1 : static_cast<int>(i + 1);
    }
  }
  return -1;
}

QByteArray MidText(QByteArrayView text, int start, int length) {
  if (start < 1 || start > text.size() || length <= 0) return {};
  const qsizetype from = start - 1;
  const qsizetype count = std::min<qsizetype>(length, text.size() - from);
  return text.sliced(from, count).toByteArray();
}

int32_t TextToInt(QByteArrayView text) {
  qsizetype i = 0;
  char c = 0;
  auto next = [&]() { c = i < text.size() ? NextFolded(text, i) : '\0'; };
  next();
  while (IsSpace(c)) next();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    next();
  }
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (c >= '0' && c <= '9') {
    value = std::min(kLimit, value * 10 + (c - '0'));
    next();
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

QByteArray CharFromCode(int code) {
  const char byte = static_cast<char>(code & 0xFF);
  if (byte == 0) return {};
  return QByteArray(1, byte);
}

QByteArray TextToBytes(QByteArrayView text) { return text.toByteArray(); }

QByteArray BytesToText(QByteArrayView data) {
  const qsizetype nul = data.indexOf('\0');
  return (nul < 0 ? data : data.first(nul)).toByteArray();
}

int64_t TruncateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (x <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

QByteArray NumberText(double x) { return QByteArray::number(x, 'g', 13); }

}  // namespace zel
