#include "serial/driver_calls.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

namespace zel::driver {

qsizetype WriteNow(Handle handle, QByteArrayView data) {
  // QSerialPort opens the descriptor non-blocking: a write takes what fits.
  const int fd = handle;
  qsizetype written = 0;
  while (fd >= 0 && written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, size_t(data.size() - written));
    if (n > 0) {
      written += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the driver is full (EAGAIN), or the line failed
    }
  }
  return written;
}

qint64 OutputQueued(Handle handle) {
  int queued = 0;
  if (handle < 0 || ::ioctl(handle, TIOCOUTQ, &queued) != 0) return -1;
  return queued;
}

void SleepMicroseconds(long us) {
  timespec ts{us / 1000000, (us % 1000000) * 1000};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

}  // namespace zel::driver
