// Cost of the dispatcher per received byte, with an empty buffer and with
// 1 MB of unmatched bytes in it (a module left at the wrong line rate), and
// the buffer's growth must not make each byte dearer.
//
// In memory: OnModuleByte called directly with a fake window and port; the
// CPU time of the thread, best of three runs, so that other work on a shared
// machine does not inflate it.
// End to end: the bytes written into a pseudo-terminal and read by the real
// serial component, which hands each to OnModuleByte; wall time from the
// first byte written to the last dispatched, best of three runs.

#include "bench/dispatch_through_port.h"
#include "bench/figure.h"
#include "bench/noise_text.h"
#include "link/module_dialogue.h"
#include "support/cpu_time.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>

using namespace zel;
using namespace zel::bench;
using namespace zel::test;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;
constexpr qsizetype kMeasured = 4 * kMegabyte;  // bytes timed per run
constexpr qsizetype kBlock = 1024;              // empty-buffer runs clear after each block
constexpr int kRuns = 3;                        // best of, on a shared machine

struct Rig {
  test::FakePanel panel;
  test::FakePort port;
  ModuleDialogue dialogue{panel, port};

  void Feed(QByteArrayView bytes) {
    for (char c : bytes) dialogue.Channel().OnModuleByte(static_cast<uint8_t>(c));
  }
};

double NsPerByteEmpty(const QByteArray& noise) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    Rig rig;
    const double start = ThreadCpuNs();
    for (qsizetype done = 0; done < kMeasured; done += kBlock) {
      rig.Feed(QByteArrayView(noise).sliced(done % (noise.size() - kBlock), kBlock));
    }
    best = std::min(best, (ThreadCpuNs() - start) / double(kMeasured));
  }
  return best;
}

// `more` fed after `before`.
double NsPerByteAfter(QByteArrayView before, const QByteArray& more) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    Rig rig;
    rig.Feed(before);
    const double start = ThreadCpuNs();
    rig.Feed(more);
    best = std::min(best, (ThreadCpuNs() - start) / double(more.size()));
  }
  return best;
}

double NsPerByteAfterMegabyte(const QByteArray& noise, const QByteArray& more) {
  return NsPerByteAfter(QByteArrayView(noise).first(kMegabyte), more);
}

// The signal step reads its figure from the whole buffer and logs all of it;
// after a megabyte of noise that is one pass over the buffer, once.
double SignalStepAfterMegabyteMs(const QByteArray& noise) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    Rig rig;
    rig.dialogue.Test().Start();
    rig.Feed("\r\n+ESIMS: 1\r\n\r\nOK\r\n\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n");
    rig.Feed(QByteArrayView(noise).first(kMegabyte));
    const double start = ThreadCpuNs();
    rig.Feed("\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
    best = std::min(best, (ThreadCpuNs() - start) / 1e6);
    if (rig.dialogue.Channel().PendingCount() != 0) Figures::Fail("the signal step did not run");
  }
  return best;
}

double MegabytesPerSecond(double nsPerByte) { return 1e9 / nsPerByte / double(kMegabyte); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray noise = UnmatchedNoise(2 * kMegabyte, 1);
  const QByteArray more = UnmatchedNoise(kMeasured, 2);
  Figures f;

  const double empty = NsPerByteEmpty(noise);
  const double full = NsPerByteAfterMegabyte(noise, more);
  f.Report("dispatcher in memory, empty buffer", empty, "ns/byte");
  f.Report("dispatcher in memory, 1 MB of noise in the buffer", full, "ns/byte");
  f.Check("dispatcher in memory, slower case", MegabytesPerSecond(std::max(empty, full)), "MB/s", 1,
          Goal::AtLeast, 5);
  f.Check("dispatcher in memory, 1 MB / empty", full / empty, "", 2, Goal::AtMost, 2);
  f.Report("signal step completing after 1 MB of noise", SignalStepAfterMegabyteMs(noise), "ms", 2);

  // Whole lines are looked at where they end, and an unsolicited result code
  // is taken out of the buffer's end: neither may make a byte dearer when
  // the buffer is long.
  const QByteArray lines = NoiseLinesWithNotices(kMeasured, 3);
  const double linesEmpty = NsPerByteEmpty(lines);
  const double linesFull = NsPerByteAfter(QByteArrayView(noise).first(kMegabyte), lines);
  const std::string lined = "dispatcher in memory, noise lines and notices";
  f.Report(lined + ", empty buffer", linesEmpty, "ns/byte");
  f.Report(lined + ", 1 MB of noise before", linesFull, "ns/byte");
  f.Check(lined + ", 1 MB / empty", linesFull / linesEmpty, "", 2, Goal::AtMost, 2);

  const PortCost portEmpty = DispatchThroughPort({}, more, kRuns);
  const PortCost portFull = DispatchThroughPort(noise.first(kMegabyte), more, kRuns);
  if (portEmpty.wallNsPerByte <= 0 || portFull.wallNsPerByte <= 0) {
    Figures::Fail("the pseudo-terminal did not deliver every byte");
  }
  const std::string e2e = "serial port + dispatcher, end to end";
  f.Report(e2e + ", empty buffer", portEmpty.wallNsPerByte, "ns/byte");
  f.Report(e2e + ", 1 MB of noise in the buffer", portFull.wallNsPerByte, "ns/byte");
  f.Check(e2e + ", slower case",
          MegabytesPerSecond(std::max(portEmpty.wallNsPerByte, portFull.wallNsPerByte)), "MB/s", 1,
          Goal::AtLeast, 5);
  f.Check(e2e + ", 1 MB / empty", portFull.wallNsPerByte / portEmpty.wallNsPerByte, "", 2,
          Goal::AtMost, 2);
  f.Report(e2e + ", event thread's CPU, empty buffer", portEmpty.cpuNsPerByte, "ns/byte");
  f.Report(e2e + ", event thread's CPU, 1 MB of noise", portFull.cpuNsPerByte, "ns/byte");
  return f.ExitCode();
}
