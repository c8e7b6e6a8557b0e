#include "bench/dispatch_through_port.h"

#include "bench/pty_master.h"
#include "link/module_dialogue.h"
#include "serial/serial_port.h"
#include "support/cpu_time.h"
#include "support/fake_panel.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace zel::bench {

using namespace zel::test;

namespace {

constexpr int kTimeoutMs = 60000;

// Counts what the dispatcher has been handed and ends the wait at the last byte.
struct Delivery {
  qsizetype delivered = 0;
  qsizetype target = 0;
  QEventLoop* waiting = nullptr;
};

// Writes `bytes` into the master from another thread and waits until the
// port has handed all of them to the dispatcher.
bool Pump(const PtyMaster& pty, Delivery& d, const QByteArray& bytes) {
  d.target = d.delivered + bytes.size();
  QEventLoop loop;
  QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
  d.waiting = &loop;
  // Nothing is delivered before the loop runs: delivery is an event.
  std::thread writer([&pty, &bytes] { pty.WriteAll(bytes); });
  loop.exec();
  d.waiting = nullptr;
  writer.join();
  return d.delivered == d.target;
}

PortCost OneRun(const QByteArray& before, const QByteArray& measured) {
  PtyMaster pty;
  if (!pty.Ok()) return {};
  qputenv("ZELMORAN_COM1", pty.SlavePath().toLocal8Bit());
  test::FakePanel panel;
  SerialPort port;
  ModuleDialogue dialogue(panel, port);
  port.Settings().SetBaudRate(115200);

  Delivery d;
  port.SetByteHandler([&](uint8_t byte) {
    dialogue.Channel().OnModuleByte(byte);
    ++d.delivered;
    if (d.delivered == d.target && d.waiting) d.waiting->quit();
  });
  if (!port.Open()) return {};
  if (!before.isEmpty() && !Pump(pty, d, before)) return {};

  const int64_t wallStart = MonotonicNs();
  const double cpuStart = ThreadCpuNs();
  const bool complete = Pump(pty, d, measured);
  const double cpu = ThreadCpuNs() - cpuStart;
  const double wall = double(MonotonicNs() - wallStart);
  port.Close();
  if (!complete) return {};
  return {wall / double(measured.size()), cpu / double(measured.size())};
}

}  // namespace

PortCost DispatchThroughPort(const QByteArray& before, const QByteArray& measured, int runs) {
  PortCost best{1e300, 1e300};
  for (int run = 0; run < runs; ++run) {
    const PortCost cost = OneRun(before, measured);
    if (cost.wallNsPerByte <= 0) return {};
    best.wallNsPerByte = std::min(best.wallNsPerByte, cost.wallNsPerByte);
    best.cpuNsPerByte = std::min(best.cpuNsPerByte, cost.cpuNsPerByte);
  }
  return best;
}

}  // namespace zel::bench
