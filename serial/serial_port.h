#pragma once
// The serial port component: opens the device named by COMn with the held
// settings, delivers every received byte as its own call of the byte
// handler, in arrival order, on the event thread, and writes blocking.

#include "link/module_port.h"
#include "serial/port_settings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace zel {

class ConversationRecorder;
class SerialDevice;

class SerialPort : public QObject, public ModulePort {
  Q_OBJECT
 public:
  // With the real device (QSerialPort).
  explicit SerialPort(QObject* parent = nullptr);
  // With a given device (tests).
  explicit SerialPort(std::unique_ptr<SerialDevice> device, QObject* parent = nullptr);
  ~SerialPort() override;

  PortSettings& Settings() { return settings_; }

  // Closes first if open, then opens Settings().devicePath, or when that is
  // empty the device of Settings().portNumber.
  bool Open();
  // Why the last Open failed, for the operator (empty after a success).
  QString LastOpenError() const { return lastOpenError_; }

  qsizetype TakeInUnread() override;
  bool Send(const QByteArray& data) override;
  void WriteRaw(const QByteArray& data, std::function<void(bool)> done) override;
  void Close() override;
  bool IsOpen() const override;

  // The data-arrival handler, called once per received byte.
  void SetByteHandler(std::function<void(uint8_t)> handler) { byteHandler_ = std::move(handler); }

  // Keeps the line in a conversation record (nullptr: none), on the event
  // thread: each chunk as one read delivered it, before its bytes go one by
  // one to the byte handler, and each open, close and loss of the device.
  void SetRecorder(ConversationRecorder* recorder) { recorder_ = recorder; }

 signals:
  // The device went away while open (unplugged, hung up). The port is already
  // closed when this is emitted.
  void deviceLost();

 private:
  void OnReadyRead();
  // Records a read and queues its bytes for delivery.
  void TakeIn(QByteArray chunk);
  void PostDelivery();
  void DeliverQueued();
  void OnDeviceFailed();
  void LoseDevice(quint64 generation);
  int WriteTimeoutMs(qsizetype bytes) const;
  // The raw write under way: done once the driver has put it on the line.
  void CheckRawWritten();
  void CompleteRawWrite(bool written);

  PortSettings settings_;
  PortSettings openSettings_;  // as applied by the last successful Open
  QString lastOpenError_;
  std::function<void(uint8_t)> byteHandler_;
  ConversationRecorder* recorder_ = nullptr;
  std::unique_ptr<SerialDevice> device_;
  struct Delivery;
  std::unique_ptr<Delivery> delivery_;
  bool lossPending_ = false;           // a loss is reported and its close is on its way
  std::function<void(bool)> rawDone_;  // set while a raw write is under way
  QElapsedTimer rawClock_;
  int rawTimeoutMs_ = 0;
  QTimer rawTimer_;  // the write's time limit, or the next look at the driver's queue
};

}  // namespace zel
