#pragma once
// What the monitor shows for a command the PC sent, and for a reply the
// module gave: the label of its side, then the bytes. The labels are the
// literal expected texts, never the system's own.

#include "support/expected.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zel::test {

inline QByteArray Sent(QByteArrayView command) {
  return expected::PcLabel() + command.toByteArray();
}
inline QByteArray Replied(QByteArrayView reply) {
  return expected::GprsLabel() + reply.toByteArray();
}

}  // namespace zel::test
