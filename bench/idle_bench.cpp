// What the tool costs while nothing happens: the CPU time of the whole
// process (getrusage, every thread) over 10 s with the port open and nothing
// arriving, and during one 150 ms pause (the timer before the upload's end
// command), with the wake-ups of the event thread that each took.
//
// The real window and App run in this process (offscreen): the tool has no
// command line, so this is how its port gets opened without an operator.
// The device is a pseudo-terminal whose master this benchmark holds and
// never writes to.

#include "bench/figure.h"
#include "bench/pty_master.h"
#include "support/app_rig.h"
#include "support/cpu_time.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

using namespace zel;
using namespace zel::bench;
using namespace zel::test;

namespace {

constexpr int kIdleMs = 10000;
constexpr int kSettleMs = 500;  // the open's own work and the first paint
constexpr int kDelayMs = 150;
constexpr int kDelays = 5;

// Counts how often the event thread wakes from its wait.
class WakeCounter {
 public:
  WakeCounter() {
    connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                   &QAbstractEventDispatcher::awake, [this] { ++wakes_; });
  }
  ~WakeCounter() { QObject::disconnect(connection_); }
  int Wakes() const { return wakes_; }

 private:
  QMetaObject::Connection connection_;
  int wakes_ = 0;
};

void Idle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  PtyMaster pty;
  if (!pty.Ok()) Figures::Fail("no pseudo-terminal");
  AppRig rig;
  if (!rig.StartOn(pty.SlavePath())) Figures::Fail("the window did not show");
  if (!rig.OpenPort(QStringLiteral("115200"))) Figures::Fail("the port did not open");
  Idle(kSettleMs);

  Figures f;
  {
    WakeCounter counter;
    const int64_t wallStart = MonotonicNs();
    const double cpuStart = ProcessCpuNs();
    Idle(kIdleMs);
    const double cpu = ProcessCpuNs() - cpuStart;
    const double wall = double(MonotonicNs() - wallStart);
    f.Check("idle with the port open, CPU of one core", 100.0 * cpu / wall, "%", 3, Goal::AtMost,
            1.0);
    f.Report("idle with the port open, event-thread wake-ups per second",
             counter.Wakes() * 1e9 / wall, "/s");
  }

  double worstCpu = 0, worstWall = 0;
  int worstWakes = 0;
  for (int i = 0; i < kDelays; ++i) {
    WakeCounter counter;
    const int64_t wallStart = MonotonicNs();
    const double cpuStart = ProcessCpuNs();
    QEventLoop loop;
    QTimer::singleShot(kDelayMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    worstCpu = std::max(worstCpu, ProcessCpuNs() - cpuStart);
    worstWall = std::max(worstWall, double(MonotonicNs() - wallStart));
    worstWakes = std::max(worstWakes, counter.Wakes());
  }
  const std::string delay = "pause of 150 ms (a timer), worst of " + std::to_string(kDelays);
  f.Check(delay + ", CPU", worstCpu / 1e6, "ms", 3, Goal::AtMost, 10.0);
  f.Report(delay + ", wall", worstWall / 1e6, "ms");
  f.Report(delay + ", event-thread wake-ups", worstWakes, "", 0);
  return f.ExitCode();
}
