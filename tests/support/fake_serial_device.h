#pragma once
// A scripted serial device. It models the two places bytes wait in a real
// driver: input the device holds until it is read, and output handed to the
// driver but not yet transmitted. Clear drops either; only Drain puts the
// transmit queue on the wire, as a UART would in its own time.

#include "serial/serial_device.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

namespace zel::test {

class FakeSerialDevice : public SerialDevice {
 public:
  QByteArray unread;  // received, not yet taken by ReadAvailable
  // Handed to the driver, not yet transmitted; and what reached the module.
  // The driver transmits in its own time: by a Drain, or when asked how
  // much it still holds (a raw write asks on a later turn of the loop).
  mutable QByteArray txQueue;
  mutable QByteArray wire;
  bool open = false;
  QString openedPath;
  // Runs inside WaitWritten: lets a test break the device mid-write.
  std::function<void()> duringWrite;

  // Bytes arrive and the device says so.
  void Receive(const QByteArray& bytes) {
    unread += bytes;
    emit readyRead();
  }
  // Bytes arrive but nobody has looked yet.
  void ReceiveUnnoticed(const QByteArray& bytes) { unread += bytes; }
  void Break() { emit lost(); }

  OpenResult Open(const QString& path, const PortSettings&) override {
    openedPath = path;
    open = true;
    return {};
  }
  void Close() override {
    open = false;
    txQueue.clear();
  }
  bool IsOpen() const override { return open; }
  bool Clear(Direction direction) override {
    if (direction & Input) unread.clear();
    if (direction & Output) txQueue.clear();
    return open;
  }
  bool Write(const QByteArray& data) override {
    if (!open) return false;
    txQueue += data;
    return true;
  }
  bool WaitWritten(int) override {
    if (duringWrite) duringWrite();
    return open;
  }
  bool Drain(int) override {
    wire += std::exchange(txQueue, {});
    return open;
  }
  qint64 DriverQueued() const override {
    wire += std::exchange(txQueue, {});
    return 0;
  }
  QByteArray ReadAvailable() override { return std::exchange(unread, {}); }
};

}  // namespace zel::test
