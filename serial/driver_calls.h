#pragma once
// The calls on a port's system handle that QSerialPort does not make: write
// what the driver takes now, how much output the driver still holds, and a
// short sleep. One file per system; the device above them stays the same.

#include <QByteArrayView>
#include <QSerialPort>

#include <utility>

namespace zel::driver {

// The system's handle of an open port, as QSerialPort::handle() gives it: a
// descriptor on Linux, a HANDLE on Windows.
using Handle = decltype(std::declval<const QSerialPort&>().handle());

// Writes as much of `data` as the driver takes at once, without waiting,
// and gives the count (0 when it takes nothing or the handle fails; the
// caller then queues the rest with QSerialPort, which reports a failure).
qsizetype WriteNow(Handle handle, QByteArrayView data);

// Bytes written but not yet sent by the driver; -1 when it cannot say.
qint64 OutputQueued(Handle handle);

void SleepMicroseconds(long us);

}  // namespace zel::driver
