/*
 * Deterministic junk for the simulator: a xorshift state gives a repeatable byte stream, and
 * Garble sizes a piece of it by the ratio of host rate to module rate.
 */
#include "tools/modsim/junk_bytes.h"

#include <algorithm>
#include <cmath>

namespace zel::modsim {

QByteArray JunkBytes::Next(qsizetype count) {
  QByteArray out(count, Qt::Uninitialized);
  for (char& c : out) {
    // xorshift32: fixed sequence, so a failing test shows the same bytes again.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    c = char(state_ >> 24);
  }
  return out;
}

qsizetype GarbledLength(qsizetype length, int hostRate, int moduleRate) {
  if (length <= 0) return 0;
  const double ratio = double(std::max(hostRate, 1)) / std::max(moduleRate, 1);
  // The ratio is capped at 3: ten bytes sent at 9600 give 30 to a host at 115200, and 5 to one at
  // 4800.
  const auto scaled = qsizetype(std::llround(double(length) * std::min(ratio, 3.0)));
  return std::max<qsizetype>(scaled, 1);
}

QByteArray Garble(JunkBytes& junk, QByteArrayView bytes, int hostRate, int moduleRate) {
  QByteArray out = junk.Next(GarbledLength(bytes.size(), hostRate, moduleRate));
  // Flipping one byte keeps the junk from matching the text.
  if (out == bytes && !out.isEmpty()) out[0] = char(~out[0]);
  return out;
}

}  // namespace zel::modsim
