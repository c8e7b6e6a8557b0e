/*
 * Escapes bytes for one-line display: printable ASCII other than the backslash is copied as is,
 * and every other byte becomes four characters, so a carriage return, 0x0D, shows as \x0D.
 */
#include "link/non_printing.h"

namespace zel {

QByteArray EscapeNonPrinting(QByteArrayView bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QByteArray shown;
  shown.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      shown.append(c);
    } else {
      const char escaped[] = {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
      shown.append(escaped, 4);
    }
  }
  return shown;
}

}  // namespace zel
