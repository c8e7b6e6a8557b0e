#pragma once
// The one CPU-time helper of the tests and benchmarks: CPU time of the
// calling thread (what the event thread spends), of this whole process
// (every thread, the toolkit's included) or of another process, the
// monotonic clock beside them, and the share of one CPU an idle window uses.

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zel::test {

// Comparable across threads and processes.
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

// User plus system time of every thread of this process.
inline double ProcessCpuNs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ns = [](const timeval& t) { return double(t.tv_sec) * 1e9 + double(t.tv_usec) * 1e3; };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// User plus system time of process `pid` so far, in milliseconds; -1 when
// it cannot be read.
inline double ProcessCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 > text.size()) return -1;
  std::istringstream fields(text.substr(nameEnd + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
  long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return -1;
  return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for `ms`, as the application's own exec() would.
inline void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The share of one CPU that this process (all its threads) used while its
// event loop ran for `ms`: a spinning reader or a busy timer shows here, an
// idle window blocks in its poll and scores close to 0. The repaint that
// follows the last change of the window is done first and not counted.
inline double CpuShareWhileIdle(int ms) {
  RunEventLoop(200);
  const double before = ProcessCpuNs();
  const int64_t start = MonotonicNs();
  RunEventLoop(ms);
  const double wallNs = double(MonotonicNs() - start);
  return (ProcessCpuNs() - before) / (wallNs > 0 ? wallNs : 1);
}

}  // namespace zel::test
