#pragma once
// Reads no faster than a serial line could carry the bytes: 10 bits a byte
// (start, 8 data, stop), with a small allowance like a UART's FIFO.

#include <QtGlobal>

namespace zel::modsim {

class LinePacer {
 public:
  static constexpr int kBurst = 64;   // bytes handed out at a time, at least
  static constexpr int kCredit = 256; // most bytes owed: a late wake-up loses nothing

  void Reset(qint64 nowUs);
  // How many of `available` bytes may be taken now at `bitsPerSecond`; 0
  // means wait until ReadyAtUs. Only whole bursts (or all that is available,
  // when less) are handed out, so a bulk transfer wakes the reader seldom.
  int Take(qint64 nowUs, int bitsPerSecond, int available);
  qint64 ReadyAtUs(qint64 nowUs, int bitsPerSecond, int available) const;

 private:
  void Refill(qint64 nowUs, int bitsPerSecond);
  double credit_ = kCredit;
  qint64 lastUs_ = 0;
};

}  // namespace zel::modsim
