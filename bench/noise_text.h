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

// Lines of such noise, each framed by "\r\n" as a module frames its replies,
// with an unsolicited result code as every eighth line: a module that chats
// about its network while nothing it says is understood. The line breaks
// are where the dispatcher looks at whole lines.
inline QByteArray NoiseLinesWithNotices(qsizetype size, quint32 seed) {
  static const QByteArray kNotices[] = {"\r\n+CIEV: 2,3\r\n", "\r\n+CREG: 1\r\n", "\r\nRING\r\n",
                                        "\r\n+CMTI: \"SM\",3\r\n"};
  QRandomGenerator random(seed);
  const QByteArray noise = UnmatchedNoise(size, seed);
  QByteArray lines;
  lines.reserve(size + 64);
  qsizetype taken = 0;
  for (int line = 1; lines.size() < size; ++line) {
    if (line % 8 == 0) {
      lines += kNotices[random.bounded(4)];
      continue;
    }
    const qsizetype length = 30 + random.bounded(40);
    QByteArray text = noise.mid(taken % (noise.size() - length), length);
    // Whole characters only: a lead byte would take the line's "\r" as its partner.
    if (IsLeadByte(text.front())) text.front() = 'x';
    if (IsLeadByte(text.back())) text.back() = 'x';
    lines += "\r\n" + text + "\r\n";
    taken += length;
  }
  return lines;
}

}  // namespace zel::bench
