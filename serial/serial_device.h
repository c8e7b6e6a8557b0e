#pragma once
// The device behind SerialPort: a thin seam over QSerialPort so that the
// component's own rules (delivery order, discard, drain, loss) can be checked
// against a scripted device in tests.

#include "serial/port_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace zel {

// Why an open failed, in the terms the operator can act on.
enum class OpenFailure {
  None,
  NoPortDevice,      // no device is known for COMn
  NoSuchDevice,      // the path does not exist
  PermissionDenied,  // we may not read and write it
  HeldByOther,       // another program has it (lock file or exclusive mode)
  SettingsRefused,   // the rate or line settings were not accepted
  Other,
};

struct OpenResult {
  OpenFailure failure = OpenFailure::None;
  QString detail;  // the system's own wording, for the curious
  bool Ok() const { return failure == OpenFailure::None; }
};

class SerialDevice : public QObject {
  Q_OBJECT
 public:
  enum Direction { Input = 1, Output = 2, Both = Input | Output };

  // Opens `path` read-write and exclusively with the line settings, RTS and
  // DTR as `settings` say. A failed open leaves the device closed.
  virtual OpenResult Open(const QString& path, const PortSettings& settings) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Drops unread input and/or output not yet transmitted.
  virtual bool Clear(Direction direction) = 0;
  // Queues data for the driver.
  virtual bool Write(const QByteArray& data) = 0;
  // Blocks, without dispatching events, until every queued byte has been
  // handed to the driver; false on timeout or failure.
  virtual bool WaitWritten(int msecs) = 0;
  // Blocks until the driver has put every handed byte on the line.
  virtual bool Drain(int msecs) = 0;
  // Without blocking: bytes queued by Write and not yet handed to the
  // driver (bytesWritten says when some were), and bytes the driver holds
  // and has not yet put on the line.
  virtual qint64 BytesToWrite() const { return 0; }
  virtual qint64 DriverQueued() const { return 0; }
  // What has been received and not yet taken.
  virtual QByteArray ReadAvailable() = 0;
  // Everything received and not yet taken, the driver's queue included, read
  // at once without waiting and without telling the readers: what the module
  // said before a write (taken in ahead of it), or before an open (dropped,
  // with a trace).
  virtual QByteArray TakeUnread() { return ReadAvailable(); }

 signals:
  void readyRead();
  // The device broke while open (unplugged, hung up, I/O error). Emitted once
  // per open; the device stays open until Close.
  void lost();
  // Some of the bytes queued by Write were handed to the driver.
  void bytesWritten();
};

}  // namespace zel
