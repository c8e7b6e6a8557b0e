#include "link/text_ops.h"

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

// Maps the full-width forms of ASCII to ASCII, leaving every other byte as is.
QByteArray FoldFullWidth(QByteArrayView text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80 && i + 1 < text.size()) {
      const auto t = static_cast<unsigned char>(text[i + 1]);
      if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
        out.append(static_cast<char>(t - 0x80));
      } else if (b == 0xA1 && t == 0xA1) {
        out.append(' ');
      } else {
        out.append(text[i]);
        out.append(text[i + 1]);
      }
      ++i;
    } else {
      out.append(text[i]);
    }
  }
  return out;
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
  const QByteArray s = FoldFullWidth(text);
  qsizetype i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = std::min(kLimit, value * 10 + (s[i] - '0'));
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

QByteArray NumberText(double x) {
  return QByteArray::number(x, 'g', 13);
}

}  // namespace zel
