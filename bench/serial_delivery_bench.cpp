// Throughput of SerialPort's delivery: every received byte becomes its own
// call of the byte handler on the event thread. Prints one figure per line:
//   MB/s through the handler from a scripted device in 4 KB arrivals (the
//   component's own cost: queueing, posting, the per-byte loop), best of
//   three runs, and in 64-byte arrivals (one event-loop pass each);
//   MB/s from a pseudo-terminal through QSerialPort to the handler (the
//   whole path on this machine, kernel included).

#include "bench/figure.h"
#include "serial/serial_device.h"
#include "serial/serial_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace zel;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

// Hands out one prepared chunk per readyRead, as QSerialPort does per read.
class ScriptedDevice : public SerialDevice {
 public:
  void Arrive(const QByteArray& chunk) {
    pending_ = chunk;
    emit readyRead();
  }
  OpenResult Open(const QString&, const PortSettings&) override {
    open_ = true;
    return {};
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool Clear(Direction) override { return true; }
  bool Write(const QByteArray&) override { return true; }
  bool WaitWritten(int) override { return true; }
  bool Drain(int) override { return true; }
  QByteArray ReadAvailable() override { return std::exchange(pending_, {}); }

 private:
  QByteArray pending_;
  bool open_ = false;
};

double ScriptedRate(qsizetype total, qsizetype chunkSize) {
  qputenv("ZELMORAN_COM1", "/dev/zelmoran-bench");
  auto owned = std::make_unique<ScriptedDevice>();
  ScriptedDevice* device = owned.get();
  SerialPort port(std::move(owned));
  quint64 sum = 0;
  qsizetype calls = 0;
  port.SetByteHandler([&](uint8_t b) {
    sum += b;
    ++calls;
  });
  port.Open();
  QByteArray chunk(chunkSize, Qt::Uninitialized);
  for (qsizetype i = 0; i < chunkSize; ++i) chunk[i] = char(i * 31 + 7);
  QElapsedTimer clock;
  clock.start();
  for (qsizetype sent = 0; sent < total; sent += chunkSize) {
    device->Arrive(chunk);
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (calls != total || sum == 0) {
    zel::bench::Figures::Fail("scripted delivery lost bytes: " + std::to_string(calls) + " of " +
                              std::to_string(total));
  }
  return total / seconds / kMegabyte;
}

double PtyRate(qsizetype total) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    zel::bench::Figures::Fail("no pseudo-terminal");
  }
  qputenv("ZELMORAN_COM1", ptsname(master));
  SerialPort port;
  port.Settings().SetBaudRate(115200);
  qsizetype calls = 0;
  QEventLoop loop;
  port.SetByteHandler([&](uint8_t) {
    if (++calls == total) loop.quit();
  });
  if (!port.Open()) zel::bench::Figures::Fail("the pseudo-terminal did not open");
  QElapsedTimer clock;
  clock.start();
  std::thread writer([master, total] {
    QByteArray block(64 * 1024, 'x');
    for (qsizetype sent = 0; sent < total;) {
      const ssize_t n = ::write(master, block.constData(), std::min(block.size(), total - sent));
      if (n <= 0) return;
      sent += n;
    }
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (calls < total) loop.exec();
  const double seconds = clock.nsecsElapsed() / 1e9;
  writer.join();
  port.Close();
  ::close(master);
  if (calls != total) {
    zel::bench::Figures::Fail("pty delivery incomplete: " + std::to_string(calls) + " of " +
                              std::to_string(total));
  }
  return calls / seconds / kMegabyte;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zel::bench::Figures f;
  double best = 0;
  for (int run = 0; run < 3; ++run) best = std::max(best, ScriptedRate(64 * kMegabyte, 4096));
  f.Check("serial port delivery, scripted device, 4 KB arrivals", best, "MB/s", 1,
          zel::bench::Goal::AtLeast, 5.0);
  // Here one event-loop pass per arrival dominates, not the per-byte loop.
  f.Report("serial port delivery, scripted device, 64 B arrivals", ScriptedRate(8 * kMegabyte, 64),
           "MB/s");
  f.Report("serial port delivery, pseudo-terminal through QSerialPort", PtyRate(32 * kMegabyte),
           "MB/s");
  return f.ExitCode();
}
