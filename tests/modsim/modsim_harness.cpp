/*
 * Holds the host end of the simulator's pty. Open and SetRate set the line up, and Write pushes
 * every byte. ReadUntil, ReadCount and Drain loop on ReadSome, which appends to received_ whatever
 * poll finds ready. Each reader hands back and empties the whole buffer, so bytes past the awaited
 * text come along rather than waiting for the next call. Close empties it too.
 */
#include "modsim/modsim_harness.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace zel::test {
namespace {

// Any rate besides these five gives B0.
speed_t SpeedCode(int rate) {
  switch (rate) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

}  // namespace

// O_NONBLOCK lets poll pace every read and write; tcflush discards what was pending, on a cooked
// line or a raw one.
bool PtyHost::Open(const QByteArray& path, int rate, bool raw) {
  Close();
  fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0 || (raw && !SetRate(rate))) return false;
  tcflush(fd_, TCIOFLUSH);
  return true;
}

bool PtyHost::SetRate(int rate) {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&t, SpeedCode(rate));
  cfsetospeed(&t, SpeedCode(rate));
  return tcsetattr(fd_, TCSANOW, &t) == 0;
}

void PtyHost::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  received_.clear();
}

// A full line (EAGAIN) waits up to 100 ms for room and tries again; any other failure returns
// false with only part written.
bool PtyHost::Write(QByteArrayView bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool PtyHost::ReadSome(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) received_.append(buffer, n);
  // A hung-up device stays readable with nothing to read: stop waiting.
  return n > 0 || !(p.revents & (POLLHUP | POLLERR));
}

QByteArray PtyHost::ReadUntil(QByteArrayView expected, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!received_.contains(expected) && !deadline.hasExpired() &&
         ReadSome(int(deadline.remainingTime()))) {
  }
  return std::exchange(received_, {});
}

QByteArray PtyHost::ReadCount(qsizetype count, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (received_.size() < count && !deadline.hasExpired() &&
         ReadSome(int(deadline.remainingTime()))) {
  }
  return std::exchange(received_, {});
}

// Stops once a read within quietMs adds nothing, at 1 MiB, or at a hang-up: 20 bytes followed by
// 50 quiet ms returns those 20.
QByteArray PtyHost::Drain(int quietMs) {
  const qsizetype cap = 1 << 20;
  qsizetype before = -1;
  while (received_.size() != before && received_.size() < cap) {
    before = received_.size();
    if (!ReadSome(quietMs)) break;
  }
  return std::exchange(received_, {});
}

bool PtyHost::WaitForHangUp(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLHUP);
}

}  // namespace zel::test
