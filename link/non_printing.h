#pragma once
// Module bytes made readable on one line: printable ASCII stays, every other
// byte (control bytes, line ends, bytes of 0x80 and above, the backslash
// itself) becomes \xNN with two upper-case hex digits. Garbage at a wrong
// line rate, or an unknown reply, then shows byte for byte.

#include <QByteArray>
#include <QByteArrayView>

namespace zel {

QByteArray EscapeNonPrinting(QByteArrayView bytes);

}  // namespace zel
