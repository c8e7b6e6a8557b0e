#pragma once
// The dispatcher fed by the real serial component: bytes written into a
// pseudo-terminal's master, read by SerialPort (QSerialPort underneath) and
// handed one by one to OnModuleByte, as in the running tool.

#include <QByteArray>

namespace zel::bench {

struct PortCost {
  double wallNsPerByte = 0;  // first byte written to last byte dispatched
  double cpuNsPerByte = 0;   // the event thread's own share
};

// `measured` bytes through the port, after `before` bytes that stay in the
// receive buffer (none: the buffer is emptied after every kilobyte, as a
// normal conversation keeps it). Best of `runs`; nothing reached on failure
// (all zero).
PortCost DispatchThroughPort(const QByteArray& before, const QByteArray& measured, int runs);

}  // namespace zel::bench
