#pragma once
// The simulator's standard output: the device path on the first line, then
// one line per event. Whoever started it may stop reading (the run script
// only reads the path), so events are dropped rather than ever blocking.

#include <QByteArray>
#include <QByteArrayView>

namespace zel::modsim {

// Written and flushed at once, waiting if it must: the reader needs it.
void PrintDevicePath(QByteArrayView path);
void PrintEvent(QByteArrayView event);

// Bytes as one readable line: \r \n \t \\ and \xHH for other control or
// non-ASCII bytes, cut after `limit` bytes of input with "...".
QByteArray Printable(QByteArrayView bytes, qsizetype limit = 200);

}  // namespace zel::modsim
