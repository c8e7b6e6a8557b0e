/*
 * A token bucket: credit in bytes refills at the line rate up to kCredit, Grant pays out only once
 * a whole burst is affordable, Spend charges what was read, and ReadyAtUs says when that burst
 * will be.
 */
#include "tools/modsim/line_pacer.h"

#include <algorithm>
#include <cmath>

namespace zel::modsim {
namespace {
constexpr double kBitsPerByte = 10.0;
double BytesPerUs(int bitsPerSecond) { return std::max(bitsPerSecond, 1) / kBitsPerByte / 1e6; }
}  // namespace

void LinePacer::Reset(qint64 nowUs) {
  credit_ = kCredit;
  lastUs_ = nowUs;
}

void LinePacer::Refill(qint64 nowUs, int bitsPerSecond) {
  if (nowUs > lastUs_)
    credit_ =
        std::min<double>(kCredit, credit_ + double(nowUs - lastUs_) * BytesPerUs(bitsPerSecond));
  lastUs_ = nowUs;
}

int LinePacer::Grant(qint64 nowUs, int bitsPerSecond, int available) {
  Refill(nowUs, bitsPerSecond);
  const int wanted = std::min(available, kBurst);
  if (wanted <= 0 || credit_ < wanted) return 0;
  // Once a burst is affordable, all whole credit is granted, up to what is available.
  return std::min(available, int(credit_));
}

void LinePacer::Spend(int bytes) { credit_ = std::max(0.0, credit_ - bytes); }

qint64 LinePacer::ReadyAtUs(qint64 nowUs, int bitsPerSecond, int available) const {
  const int wanted = std::clamp(available, 1, int(kBurst));
  const double missing = wanted - credit_;
  if (missing <= 0) return nowUs;
  return nowUs + qint64(std::ceil(missing / BytesPerUs(bitsPerSecond)));
}

}  // namespace zel::modsim
