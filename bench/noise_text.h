#pragma once
// Bytes that match no reply of the module: letters, digits, punctuation and
// whole GBK characters, which keep the lead-byte tracking busy. What a module
// sends when it is left at another line rate looks much like this.

#include "link/text_ops.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace zel::bench {

inline QByteArray UnmatchedNoise(qsizetype size, quint32 seed) {
  static const QByteArray kAscii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789.-;=";
  QRandomGenerator random(seed);
  QByteArray noise;
  noise.reserve(size + 1);
  while (noise.size() < size) {
    if (random.bounded(4) == 0) {
      noise.append(char(0xB0 + random.bounded(0x40)));
      noise.append(char(0xA1 + random.bounded(0x5E)));
    } else {
      noise.append(kAscii[random.bounded(quint32(kAscii.size()))]);
    }
  }
  noise.truncate(size);
  // Ends on a whole character, so noise can be joined to noise.
  if (IsLeadByte(noise.back())) noise.back() = 'x';
  return noise;
}

}  // namespace zel::bench
