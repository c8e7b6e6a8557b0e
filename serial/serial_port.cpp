#include "serial/serial_port.h"

#include "link/conversation_recorder.h"
#include "serial/open_failure.h"
#include "serial/port_names.h"
#include "serial/qt_serial_device.h"

#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace zel {

// Bytes read from the device and not yet handed to the byte handler. Every
// delivery, nested ones included, pops from the front of this one queue, so
// order holds however handlers nest.
struct SerialPort::Delivery {
  QByteArray queue;  // undelivered bytes start at `head`
  qsizetype head = 0;
  bool posted = false;     // a queued DeliverQueued is outstanding
  quint64 generation = 0;  // bumped by Close: a running delivery stops
};

SerialPort::SerialPort(QObject* parent) : SerialPort(std::make_unique<QtSerialDevice>(), parent) {}

SerialPort::SerialPort(std::unique_ptr<SerialDevice> device, QObject* parent)
    : QObject(parent), device_(std::move(device)), delivery_(std::make_unique<Delivery>()) {
  connect(device_.get(), &SerialDevice::readyRead, this, &SerialPort::OnReadyRead);
  connect(device_.get(), &SerialDevice::lost, this, &SerialPort::OnDeviceFailed);
  connect(device_.get(), &SerialDevice::bytesWritten, this, &SerialPort::CheckRawWritten);
  rawTimer_.setSingleShot(true);
  connect(&rawTimer_, &QTimer::timeout, this, &SerialPort::CheckRawWritten);
}

// This class's own Close, named as such: no override could run here anyway.
SerialPort::~SerialPort() { SerialPort::Close(); }

bool SerialPort::Open() {
  Close();
  lastOpenError_.clear();
  const int32_t number = std::max<int32_t>(settings_.portNumber, 1);
  const QString device = settings_.devicePath.isEmpty() ? PortDevice(number) : settings_.devicePath;
  OpenResult result;
  if (device.isEmpty()) {
    result.failure = OpenFailure::NoPortDevice;
  } else {
    result = device_->Open(device, settings_);
  }
  if (!result.Ok()) {
    device_->Close();
    lastOpenError_ =
        DescribeOpenFailure(number, device, result, settings_.baudRate,
                            GatherOpenFailureFacts(number, !settings_.devicePath.isEmpty(), device,
                                                   result.failure));
    return false;
  }
  openSettings_ = settings_;
  // Whatever the device collected before we held it (a module's chatter, a
  // previous session's leftovers) is nobody's reply: drop both directions,
  // keeping a trace of what the module had said.
  const QByteArray dropped = recorder_ ? device_->TakeUnread() : QByteArray();
  device_->Clear(SerialDevice::Both);
  if (recorder_) {
    recorder_->PortOpened(QStringLiteral("COM%1").arg(number), device);
    recorder_->ModuleSentUnread(dropped);
  }
  return true;
}

void SerialPort::Close() {
  Delivery& d = *delivery_;
  ++d.generation;
  d.queue.clear();
  d.head = 0;
  // d.posted stays: an outstanding delivery finds the queue empty and clears it.
  lossPending_ = false;
  if (rawDone_) CompleteRawWrite(false);
  if (!device_->IsOpen()) return;
  device_->Close();
  if (recorder_) recorder_->PortClosed();
}

bool SerialPort::IsOpen() const { return device_->IsOpen(); }

qsizetype SerialPort::TakeInUnread() {
  if (IsOpen()) TakeIn(device_->TakeUnread());
  return delivery_->queue.size() - delivery_->head;
}

bool SerialPort::Send(const QByteArray& data) {
  if (!IsOpen()) return false;
  if (data.isEmpty()) return true;
  const int timeout = WriteTimeoutMs(data.size());
  QElapsedTimer clock;
  clock.start();
  device_->Clear(SerialDevice::Output);
  if (!device_->Write(data) || !device_->WaitWritten(timeout)) return false;
  // Handed to the kernel is not yet on the wire: without the drain the next
  // Send's discard of untransmitted output would cut this write short.
  const qint64 left = std::max<qint64>(timeout - clock.elapsed(), 1);
  const bool drained = device_->Drain(static_cast<int>(left));
  // A raw write under way went out with this one, or was discarded by it.
  CheckRawWritten();
  return drained;
}

void SerialPort::WriteRaw(const QByteArray& data, std::function<void(bool)> done) {
  if (rawDone_) CompleteRawWrite(false);  // one raw write at a time
  rawDone_ = std::move(done);
  if (!IsOpen() || (!data.isEmpty() && !device_->Write(data))) {
    CompleteRawWrite(false);
    return;
  }
  rawTimeoutMs_ = WriteTimeoutMs(data.size());
  rawClock_.start();
  CheckRawWritten();
}

void SerialPort::CheckRawWritten() {
  if (!rawDone_) return;
  const qint64 toWrite = device_->BytesToWrite();
  const qint64 queued = toWrite > 0 ? 0 : device_->DriverQueued();
  if (toWrite == 0 && queued == 0) {
    CompleteRawWrite(true);
    return;
  }
  const qint64 left = rawTimeoutMs_ - rawClock_.elapsed();
  if (left <= 0) {
    CompleteRawWrite(false);
    return;
  }
  if (toWrite > 0) {
    // bytesWritten comes when the driver takes some; the timer only keeps
    // the time limit.
    rawTimer_.start(static_cast<int>(left));
    return;
  }
  // In the driver: look again about when it should have gone out.
  const qint64 rate = std::max(openSettings_.baudRate, 50);
  const qint64 lineMs = queued * 10 * 1000 / rate;
  rawTimer_.start(static_cast<int>(std::clamp<qint64>(lineMs, 1, std::min<qint64>(left, 20))));
}

void SerialPort::CompleteRawWrite(bool written) {
  rawTimer_.stop();
  std::function<void(bool)> done = std::exchange(rawDone_, {});
  // Never from here: the completion may be noticed inside a blocking write,
  // or inside WriteRaw, whose caller would then write again before returning.
  // Posted, not a zero timer: a due zero timer keeps the event loop from
  // polling the line, and the stream would run to its end unread.
  QMetaObject::invokeMethod(
      this, [done = std::move(done), written] { done(written); }, Qt::QueuedConnection);
}

int SerialPort::WriteTimeoutMs(qsizetype bytes) const {
  // Twice the time the bytes take on the line, plus a second: generous for a
  // slow adapter, short enough that a stuck line does not freeze the window.
  const PortSettings& s = openSettings_;
  const int frameBits =
      1 + std::clamp(s.dataBits, 5, 8) + (s.parity != 0 ? 1 : 0) + (s.stopBits == 1 ? 1 : 2);
  const double rate = std::max(s.baudRate, 50);
  const double lineMs = static_cast<double>(bytes) * frameBits * 1000.0 / rate;
  return static_cast<int>(std::min(2.0 * lineMs + 1000.0, 3'600'000.0));
}

void SerialPort::OnReadyRead() {
  QByteArray chunk = device_->ReadAvailable();
  if (!device_->IsOpen()) return;
  TakeIn(std::move(chunk));
}

void SerialPort::TakeIn(QByteArray chunk) {
  if (chunk.isEmpty()) return;
  if (recorder_) recorder_->ModuleSent(chunk);
  Delivery& d = *delivery_;
  if (d.head == d.queue.size()) {
    d.queue = std::move(chunk);
    d.head = 0;
  } else {
    if (d.head >= qsizetype{64} * 1024 && d.head * 2 >= d.queue.size()) {
      d.queue.remove(0, d.head);
      d.head = 0;
    }
    d.queue.append(chunk);
  }
  PostDelivery();
}

void SerialPort::PostDelivery() {
  // One outstanding delivery is enough: it drains the whole queue. Never call
  // the handler from here; readyRead may come from inside a blocking write.
  if (delivery_->posted) return;
  delivery_->posted = true;
  QMetaObject::invokeMethod(this, &SerialPort::DeliverQueued, Qt::QueuedConnection);
}

void SerialPort::DeliverQueued() {
  Delivery& d = *delivery_;
  d.posted = false;
  const quint64 generation = d.generation;
  const QPointer<SerialPort> alive(this);
  while (d.head < d.queue.size()) {
    const auto byte = static_cast<uint8_t>(d.queue.constData()[d.head++]);
    // Should the handler wait (Delay, ProcessEvents), the bytes behind this
    // one are delivered inside that wait, from the same queue, in order.
    if (d.head < d.queue.size()) PostDelivery();
    if (byteHandler_) byteHandler_(byte);
    if (alive.isNull() || d.generation != generation) return;
  }
}

void SerialPort::OnDeviceFailed() {
  if (lossPending_ || !device_->IsOpen()) return;
  lossPending_ = true;
  // Close from the event loop, not from inside QSerialPort's notifier or a
  // blocking write that noticed the loss. The posted close runs before the
  // dead descriptor is polled again, so nothing spins.
  const quint64 generation = delivery_->generation;
  QMetaObject::invokeMethod(
      this, [this, generation] { LoseDevice(generation); }, Qt::QueuedConnection);
}

void SerialPort::LoseDevice(quint64 generation) {
  if (delivery_->generation != generation) return;  // closed (or reopened) meanwhile
  if (recorder_) recorder_->DeviceLost();
  Close();
  emit deviceLost();
}

}  // namespace zel
