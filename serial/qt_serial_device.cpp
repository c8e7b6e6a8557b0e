#include "serial/qt_serial_device.h"

#include "serial/driver_calls.h"
#include "serial/qt_line_settings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace zel {

namespace {

// Errors that say nothing about the device being gone: a pseudo-terminal
// refusing the modem-line ioctls, a write that took too long.
bool IsHarmless(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError:
    case QSerialPort::NotOpenError:
    case QSerialPort::OpenError:
      return true;
    default:
      return false;
  }
}

}  // namespace

QtSerialDevice::QtSerialDevice() {
  connect(&port_, &QSerialPort::readyRead, this, [this] {
    emptyReads_ = 0;
    emit readyRead();
  });
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialDevice::OnError);
  connect(&port_, &QSerialPort::bytesWritten, this, &QtSerialDevice::bytesWritten);
}

// This class's own Close, named as such: no override could run here anyway.
QtSerialDevice::~QtSerialDevice() { QtSerialDevice::Close(); }

OpenResult QtSerialDevice::Open(const QString& path, const PortSettings& settings) {
  Close();
  port_.setPortName(path);
  ApplyLineSettings(settings);
  if (!port_.open(QIODevice::ReadWrite)) return DescribeError(path);
  if (!HoldModemLines(settings)) {
    OpenResult result = DescribeError(path);
    port_.close();
    return result;
  }
  port_.clearError();
  watching_ = true;
  emptyReads_ = 0;
  return {};
}

void QtSerialDevice::ApplyLineSettings(const PortSettings& settings) {
  // On a closed QSerialPort these only store; open() applies them and fails
  // when the device refuses one (a rate of 0 included).
  port_.setBaudRate(settings.baudRate);
  port_.setDataBits(DataBitsFrom(settings.dataBits));
  port_.setParity(ParityFromCode(settings.parity));
  port_.setStopBits(StopBitsFromCode(settings.stopBits));
  port_.setFlowControl(FlowFromCode(settings.flowControl));
}

bool QtSerialDevice::HoldModemLines(const PortSettings& settings) {
  // A pseudo-terminal or a virtual COM port has no modem lines: Linux
  // answers these with an unsupported-operation error, Windows (and Wine on
  // a pseudo-terminal) with "request not supported", which Qt reports as an
  // unknown error. The line works all the same; only a device that went
  // away or was taken from us fails the open.
  auto refusedForReal = [this] {
    switch (port_.error()) {
      case QSerialPort::ResourceError:
      case QSerialPort::PermissionError:
      case QSerialPort::DeviceNotFoundError:
      case QSerialPort::NotOpenError:
        return true;
      default:
        return false;
    }
  };
  if (settings.flowControl == 0 && !port_.setRequestToSend(settings.rtsLine != 1) &&
      refusedForReal()) {
    return false;
  }
  if (settings.dtrLine != 0 && !port_.setDataTerminalReady(settings.dtrLine == 2) &&
      refusedForReal()) {
    return false;
  }
  return true;
}

OpenResult QtSerialDevice::DescribeError(const QString& path) const {
  OpenResult result;
  result.detail = port_.errorString();
  switch (port_.error()) {
    case QSerialPort::DeviceNotFoundError:
      result.failure = OpenFailure::NoSuchDevice;
      break;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_WIN
      // Windows opens a COM port exclusively and refuses a second opener
      // with "access denied"; a COM port has no permissions of its own.
      Q_UNUSED(path);
      result.failure = OpenFailure::HeldByOther;
      break;
#else
      // QSerialPort says "permission" both for a device we may not use and
      // for one whose lock file another program holds (even for root). If
      // the device itself is ours to read and write, it is the lock.
      const QFileInfo info(path);
      if (!info.exists()) {
        result.failure = OpenFailure::NoSuchDevice;
      } else {
        const bool accessible = ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
        result.failure = accessible ? OpenFailure::HeldByOther : OpenFailure::PermissionDenied;
      }
      break;
#endif
    }
    case QSerialPort::UnsupportedOperationError:
      result.failure = OpenFailure::SettingsRefused;
      break;
    default:
      result.failure = OpenFailure::Other;
      break;
  }
  return result;
}

void QtSerialDevice::Close() {
  watching_ = false;
  if (port_.isOpen()) port_.close();
}

bool QtSerialDevice::IsOpen() const { return port_.isOpen(); }

bool QtSerialDevice::Clear(Direction direction) {
  if (!port_.isOpen()) return false;
  QSerialPort::Directions dirs;
  if (direction & Input) dirs |= QSerialPort::Input;
  if ((direction & Output) && HasUntransmittedOutput()) dirs |= QSerialPort::Output;
  return dirs == QSerialPort::Directions() || port_.clear(dirs);
}

bool QtSerialDevice::HasUntransmittedOutput() const {
  if (port_.bytesToWrite() > 0) return true;
  // Flush output only when the driver still holds some. A pseudo-terminal
  // passes written bytes to its master at once (its queue reads 0), yet a
  // flush right after a write can still catch them in transit to the
  // master and drop bytes that are already "on the wire".
  return driver::OutputQueued(port_.handle()) != 0;
}

bool QtSerialDevice::Write(const QByteArray& data) {
  if (!port_.isOpen()) return false;
  // QSerialPort only queues what it is given and writes it a turn of the
  // event loop later (on Linux with two wake-ups of the loop to switch its
  // notifier on and off: a picture chunk paid that every time). And on
  // Windows waiting for its write to complete loses read completions that
  // come meanwhile: its notifier does not signal results that arrived while
  // a synchronous wait was under way, so a module's answer could sit unread
  // for good. So with nothing queued before them the bytes go to the driver
  // at once, as many as it takes now; QSerialPort queues the rest, and
  // reports a failure, as before.
  const qsizetype written =
      port_.bytesToWrite() == 0 ? driver::WriteNow(port_.handle(), data) : qsizetype{0};
  const qsizetype rest = data.size() - written;
  return rest == 0 || port_.write(data.constData() + written, rest) == rest;
}

bool QtSerialDevice::WaitWritten(int msecs) {
  // waitForBytesWritten returns after one chunk has gone to the driver.
  QElapsedTimer clock;
  clock.start();
  while (port_.isOpen() && port_.bytesToWrite() > 0) {
    const qint64 left = msecs - clock.elapsed();
    if (left <= 0 || !port_.waitForBytesWritten(static_cast<int>(left))) {
      return port_.isOpen() && port_.bytesToWrite() == 0;
    }
  }
  return port_.isOpen();
}

bool QtSerialDevice::Drain(int msecs) {
  if (!port_.isOpen()) return false;
  // Wait for the driver's queue to run dry within our time limit, sleeping
  // about as long as the queue needs (tcdrain has no limit of its own).
  const long rate = std::max<qint32>(port_.baudRate(), 50);
  QElapsedTimer clock;
  clock.start();
  qint64 queued = 0;
  while ((queued = driver::OutputQueued(port_.handle())) > 0) {
    if (clock.elapsed() >= msecs) return false;
    const long lineUs = static_cast<long>(queued) * 10 * 1000000 / rate;
    driver::SleepMicroseconds(std::clamp(lineUs, 200L, 20000L));
  }
#ifdef Q_OS_UNIX
  // The last byte leaves the shift register after the queue reads empty.
  const int fd = static_cast<int>(port_.handle());
  while (fd >= 0 && ::tcdrain(fd) == -1) {
    if (errno != EINTR) return false;
  }
#endif
  return queued == 0 || port_.bytesToWrite() == 0;
}

qint64 QtSerialDevice::DriverQueued() const {
  return port_.isOpen() ? std::max<qint64>(driver::OutputQueued(port_.handle()), 0) : 0;
}

QByteArray QtSerialDevice::ReadAvailable() { return port_.readAll(); }

QByteArray QtSerialDevice::TakeUnread() {
  QByteArray taken = port_.readAll();
#ifdef Q_OS_UNIX
  // The driver's queue too, straight from the descriptor, which QSerialPort
  // opens non-blocking: a read finds what is there and returns. Its own
  // notifier may then find the line readable and nothing to read; OnError
  // takes that read as what it is. Bounded, so a line that never stops
  // talking cannot hold the write up.
  const int fd = static_cast<int>(port_.handle());
  constexpr qsizetype kMostTaken = 1 << 20;
  char buffer[4096];
  while (fd >= 0 && taken.size() < kMostTaken) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      taken.append(buffer, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // nothing more now (EAGAIN), a hang-up (0) or an error
    }
  }
#endif
  return taken;
}

bool QtSerialDevice::LineHungUp() const {
#ifdef Q_OS_UNIX
  const int fd = static_cast<int>(port_.handle());
  if (fd < 0) return true;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) < 0) {
    if (errno != EINTR) return true;
  }
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
  return true;
#endif
}

void QtSerialDevice::OnError(QSerialPort::SerialPortError error) {
  // A hang-up comes as ReadError again and again (the read returns 0), an
  // unplugged adapter as ResourceError or an I/O error: anything but the
  // harmless kinds means the device is gone. But a read that finds nothing
  // also ends in ReadError: the line had been readable, and then our own
  // send took the input in (or the open dropped it) before QSerialPort got to read it. Only a line
  // that reports its hang-up is gone; the other read is simply retried with
  // the next byte.
  if (!watching_ || IsHarmless(error)) return;
  // A line that keeps failing its reads without data or a hang-up between
  // is given up all the same, rather than spun on.
  constexpr int kMostEmptyReads = 64;
  if (error == QSerialPort::ReadError && !LineHungUp() && ++emptyReads_ < kMostEmptyReads) {
    port_.clearError();
    return;
  }
  watching_ = false;
  emit lost();
}

}  // namespace zel
