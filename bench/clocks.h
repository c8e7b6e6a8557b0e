#pragma once
// Clocks in nanoseconds: the monotonic clock (comparable across threads and
// processes), and CPU time of the calling thread (what the event thread
// spends) or of the whole process (every thread, the toolkit's included).

#include <cstdint>
#include <ctime>
#include <sys/resource.h>

namespace zel::bench {

inline int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

inline double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

inline double ProcessCpuNs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ns = [](const timeval& t) { return double(t.tv_sec) * 1e9 + double(t.tv_usec) * 1e3; };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

}  // namespace zel::bench
