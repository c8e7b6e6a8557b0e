// Cost of OnModuleByte per received byte, driven through the real dispatcher
// with a fake window and port. Prints one figure per line:
//   ns/byte with an empty buffer, ns/byte with 1 MB of unmatched bytes in it,
//   MB/s (the slower of the two), their ratio, and the time of a connection-
//   test step that completes after 1 MB of noise.
// Times are the CPU time of the thread, best of three runs, so that other
// work on a shared machine does not inflate them. Exits with 1 when the
// per-byte cost grows with the buffer (ratio above 2) or throughput falls
// below 5 MB/s.

#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace zel;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;
constexpr qsizetype kMeasured = 4 * kMegabyte;  // bytes timed per run
constexpr qsizetype kBlock = 1024;              // empty-buffer runs clear after each block
constexpr int kRuns = 3;                         // best of, on a shared machine

// Letters, digits, punctuation and whole GBK characters: text that matches
// no reply and keeps the lead-byte tracking busy.
QByteArray Noise(qsizetype size, quint32 seed) {
  static const QByteArray kAscii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789.-;=";
  QRandomGenerator random(seed);
  QByteArray noise;
  noise.reserve(size + 1);
  while (noise.size() < size) {
    if (random.bounded(4) == 0) {
      noise.append(char(0xB0 + random.bounded(0x40)));
      noise.append(char(0xA1 + random.bounded(0x5E)));
    } else {
      noise.append(kAscii[random.bounded(quint32(kAscii.size()))]);
    }
  }
  noise.truncate(size);
  if (IsLeadByte(noise.back())) noise.back() = 'x';
  return noise;
}

// CPU time of this thread, in nanoseconds.
class CpuClock {
 public:
  CpuClock() { start_ = Now(); }
  double Elapsed() const { return Now() - start_; }

 private:
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
  }
  double start_;
};

struct Rig {
  test::FakePanel panel;
  test::FakePort port;
  ModuleDialogue dialogue{panel, port};

  void Feed(QByteArrayView bytes) {
    for (char c : bytes) dialogue.OnModuleByte(static_cast<uint8_t>(c));
  }
};

double NsPerByteEmpty(const QByteArray& noise) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    Rig rig;
    const CpuClock clock;
    for (qsizetype done = 0; done < kMeasured; done += kBlock) {
      rig.Feed(QByteArrayView(noise).sliced(done % (noise.size() - kBlock), kBlock));
      rig.dialogue.ClearReceiveBuffer();
    }
    best = std::min(best, double(clock.Elapsed()) / double(kMeasured));
  }
  return best;
}

double NsPerByteAfterMegabyte(const QByteArray& noise, const QByteArray& more) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    Rig rig;
    rig.Feed(QByteArrayView(noise).first(kMegabyte));
    const CpuClock clock;
    rig.Feed(more);
    best = std::min(best, double(clock.Elapsed()) / double(more.size()));
    if (rig.dialogue.State().receiveBuffer.Size() != kMegabyte + more.size()) {
      std::fprintf(stderr, "noise matched a reply: the figure is void\n");
      std::exit(2);
    }
  }
  return best;
}

// The signal step reads its figure from the whole buffer and logs all of it;
// after a megabyte of noise that is one pass over the buffer, once.
double SignalStepAfterMegabyteMs(const QByteArray& noise) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    Rig rig;
    rig.dialogue.State().signalQueryPending = true;
    rig.Feed(QByteArrayView(noise).first(kMegabyte));
    const CpuClock clock;
    rig.Feed("\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
    best = std::min(best, double(clock.Elapsed()) / 1e6);
    if (rig.dialogue.State().signalQueryPending) {
      std::fprintf(stderr, "the signal step did not run\n");
      std::exit(2);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray noise = Noise(2 * kMegabyte, 1);
  const QByteArray more = Noise(kMeasured, 2);

  const double empty = NsPerByteEmpty(noise);
  const double full = NsPerByteAfterMegabyte(noise, more);
  const double slower = std::max(empty, full);
  const double megabytesPerSecond = 1e9 / slower / double(kMegabyte);
  const double ratio = full / empty;
  const double stepMs = SignalStepAfterMegabyteMs(noise);

  std::printf("ns/byte, empty buffer: %.1f\n", empty);
  std::printf("ns/byte, 1 MB of noise in the buffer: %.1f\n", full);
  std::printf("MB/s, slower case: %.1f\n", megabytesPerSecond);
  std::printf("ratio, 1 MB / empty: %.2f\n", ratio);
  std::printf("ms, signal step completing after 1 MB of noise: %.2f\n", stepMs);
  return ratio <= 2.0 && megabytesPerSecond >= 5.0 ? 0 : 1;
}
