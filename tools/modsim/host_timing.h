#pragma once
// The clock and the waits that the simulator's parts share: its main loop,
// the banner's phases and the line to the host.

#include <QtGlobal>
#include <ctime>

namespace zel::modsim {

inline constexpr qint64 kRawLineCheckUs =
    20'000;  // while waiting for the host to make the line raw
// A host that never makes its line raw (or stops it echoing) still gets its
// banner and the module's words after this.
inline constexpr qint64 kRawLineGiveUpUs = 1'000'000;

inline qint64 NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace zel::modsim
