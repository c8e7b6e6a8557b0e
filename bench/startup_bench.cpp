// Start-up of the real program: the time from exec of build/zelmoran
// (offscreen) to its window shown, and its resident memory after start, the
// median of several starts after one that warms the caches. The moment the
// window is shown comes from a probe preloaded into the program (see
// startup_probe.cpp); the program itself is unchanged.
//
// It also reports the CPU the program spends idle after start (port closed),
// from /proc, at the resolution of the kernel's clock ticks.

#include "bench/figure.h"
#include "support/cpu_time.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace zel::bench;
using namespace zel::test;

namespace {

constexpr int kStarts = 5;
constexpr int kShownTimeoutMs = 20000;
constexpr int kSettleMs = 500;  // after the window shows, before memory is read
constexpr int kIdleMs = 5000;

std::string BuildDir() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) Figures::Fail("cannot find this program's folder");
  path[n] = '\0';
  std::string dir(path);
  return dir.substr(0, dir.rfind('/'));
}

void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {
  }
}

// One line from `fd`, within `timeoutMs`; empty on timeout or end.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  const int64_t deadline = MonotonicNs() + int64_t{timeoutMs} * 1'000'000;
  while (line.empty() || line.back() != '\n') {
    const int64_t left = (deadline - MonotonicNs()) / 1'000'000;
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return {};
    char c;
    if (::read(fd, &c, 1) != 1) return {};
    line += c;
  }
  return line;
}

// A field of /proc/<pid>/status, in kB.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

struct Start {
  double shownMs = 0;
  double rssMb = 0;
  double idleCpuPercent = -1;
};

Start StartOnce(const std::string& dir, bool measureIdle) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Figures::Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  const std::string program = dir + "/zelmoran";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const int64_t started = MonotonicNs();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) Figures::Fail("cannot start " + program + ": " + std::strerror(failed));

  Start result;
  const std::string line = ReadLine(out[0], kShownTimeoutMs);
  long long shownNs = 0;
  if (std::sscanf(line.c_str(), "shown %lld", &shownNs) == 1) {
    result.shownMs = double(shownNs - started) / 1e6;
    SleepMs(kSettleMs);
    result.rssMb = double(StatusKb(pid, "VmRSS")) / 1024.0;
    if (measureIdle) {
      const double cpuBefore = ProcessCpuMs(pid);
      SleepMs(kIdleMs);
      result.idleCpuPercent = 100.0 * (ProcessCpuMs(pid) - cpuBefore) / kIdleMs;
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ::close(out[0]);
  if (shownNs == 0)
    Figures::Fail("the window was not shown within " + std::to_string(kShownTimeoutMs) + " ms");
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::string dir = BuildDir();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LD_PRELOAD", (dir + "/libzel-bench-startup-probe.so").c_str(), 1);

  const Start cold = StartOnce(dir, false);
  std::vector<double> shown, rss;
  double idle = 0;
  for (int i = 0; i < kStarts; ++i) {
    const Start s = StartOnce(dir, i == kStarts - 1);
    shown.push_back(s.shownMs);
    rss.push_back(s.rssMb);
    if (s.idleCpuPercent >= 0) idle = s.idleCpuPercent;
  }

  Figures f;
  const std::string name = "start-up, exec to window shown (offscreen)";
  f.Report(name + ", first start", cold.shownMs, "ms");
  f.Report(name + ", median of " + std::to_string(kStarts), Median(shown), "ms");
  f.Report("start-up, resident memory after start, median of " + std::to_string(kStarts),
           Median(rss), "MB");
  f.Report("real program idle after start, port closed, CPU of one core over " +
               std::to_string(kIdleMs / 1000) + " s",
           idle, "%", 2);
  return f.ExitCode();
}
