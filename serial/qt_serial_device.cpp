#include "serial/qt_serial_device.h"

#include "serial/qt_line_settings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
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

#ifdef Q_OS_UNIX
void SleepMicroseconds(long us) {
  timespec ts{us / 1000000, (us % 1000000) * 1000};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}
#endif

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
#ifdef Q_OS_UNIX
  // Flush output only when the driver still holds some. A pseudo-terminal
  // passes written bytes to its master at once (its queue reads 0), yet a
  // flush right after a write can still catch them in transit to the
  // master and drop bytes that are already "on the wire".
  int queued = 0;
  const int fd = static_cast<int>(port_.handle());
  return fd < 0 || ::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued > 0;
#elif defined(Q_OS_WIN)
  // The same on Windows, from the driver's own count.
  DWORD errors = 0;
  COMSTAT status{};
  const auto handle = reinterpret_cast<HANDLE>(port_.handle());
  return !::ClearCommError(handle, &errors, &status) || status.cbOutQue > 0;
#else
  return true;
#endif
}

bool QtSerialDevice::Write(const QByteArray& data) {
  if (!port_.isOpen()) return false;
  qsizetype written = 0;
#if defined(Q_OS_UNIX) && defined(CMSPAR)
  // QSerialPort only queues what it is given and writes it when its notifier
  // next finds the line writable: a turn of the event loop later, with two
  // wake-ups of the loop to switch the notifier on and off. A picture chunk
  // paid that every time. With nothing queued before them the bytes go to the
  // driver at once, as many as it takes now (the descriptor is non-blocking);
  // QSerialPort queues the rest, and reports a failure, as before.
  const int fd = static_cast<int>(port_.handle());
  if (fd >= 0 && port_.bytesToWrite() == 0) {
    while (written < data.size()) {
      const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
      if (n > 0) {
        written += n;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the driver is full (EAGAIN), or the line failed
      }
    }
  }
#endif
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
#ifdef Q_OS_UNIX
  const int fd = static_cast<int>(port_.handle());
  if (!port_.isOpen() || fd < 0) return false;
  // tcdrain has no time limit of its own: wait for the driver's queue to run
  // dry within ours first, sleeping about as long as the queue needs.
  const long rate = std::max<qint32>(port_.baudRate(), 50);
  QElapsedTimer clock;
  clock.start();
  int queued = 0;
  while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
    if (clock.elapsed() >= msecs) return false;
    const long lineUs = static_cast<long>(queued) * 10 * 1000000 / rate;
    SleepMicroseconds(std::clamp(lineUs, 200L, 20000L));
  }
  while (::tcdrain(fd) == -1) {
    if (errno != EINTR) return false;
  }
  return true;
#else
  Q_UNUSED(msecs);
  return port_.flush() || port_.bytesToWrite() == 0;
#endif
}

qint64 QtSerialDevice::DriverQueued() const {
#ifdef Q_OS_UNIX
  const int fd = static_cast<int>(port_.handle());
  int queued = 0;
  if (!port_.isOpen() || fd < 0 || ::ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
  return queued;
#else
  return 0;
#endif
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
