#pragma once
// Reads no faster than a serial line could carry the bytes: 10 bits a byte
// (start, 8 data, stop), with a small allowance like a UART's FIFO.

#include <QtGlobal>

namespace zel::modsim {

class LinePacer {
 public:
  static constexpr int kBurst = 64;    // bytes handed out at a time, at least
  static constexpr int kCredit = 256;  // most bytes owed: a late wake-up loses nothing

  void Reset(qint64 nowUs);
  // How many of `available` bytes may be read now at `bitsPerSecond`; 0
  // means wait until ReadyAtUs. Only whole bursts (or all that is available,
  // when less) are granted, so a bulk transfer wakes the reader seldom.
  int Grant(qint64 nowUs, int bitsPerSecond, int available);
  // What was actually read of a grant: more bytes may arrive between asking
  // how many wait and reading them, so the read is bounded by the grant and
  // only what it returned is paid for.
  void Spend(int bytes);
  qint64 ReadyAtUs(qint64 nowUs, int bitsPerSecond, int available) const;

 private:
  void Refill(qint64 nowUs, int bitsPerSecond);
  double credit_ = kCredit;
  qint64 lastUs_ = 0;
};

}  // namespace zel::modsim
