#pragma once
// SerialDevice over QSerialPort, with the details QSerialPort leaves to its
// user: a pseudo-terminal without modem lines, writes that are only in the
// driver when QSerialPort says "written", the driver's own output queue,
// hang-ups reported as endless read errors, and on Windows no synchronous
// waits (its notifier can lose a read completion that comes during one).

#include "serial/serial_device.h"

#include <QSerialPort>

namespace zel {

class QtSerialDevice : public SerialDevice {
  Q_OBJECT
 public:
  QtSerialDevice();
  ~QtSerialDevice() override;

  OpenResult Open(const QString& path, const PortSettings& settings) override;
  void Close() override;
  bool IsOpen() const override;
  bool Clear(Direction direction) override;
  bool Write(const QByteArray& data) override;
  bool WaitWritten(int msecs) override;
  bool Drain(int msecs) override;
  qint64 BytesToWrite() const override { return port_.bytesToWrite(); }
  qint64 DriverQueued() const override;
  QByteArray ReadAvailable() override;
  QByteArray TakeUnread() override;

 private:
  void ApplyLineSettings(const PortSettings& settings);
  bool HoldModemLines(const PortSettings& settings);
  OpenResult DescribeError(const QString& path) const;
  bool HasUntransmittedOutput() const;
  // The device reports a hang-up (or has no descriptor left).
  bool LineHungUp() const;
  void OnError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  // Errors count as loss only between a completed open and the close.
  bool watching_ = false;
  int emptyReads_ = 0;  // read errors without a hang-up since the last data
};

}  // namespace zel
