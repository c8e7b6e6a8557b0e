#pragma once
// A pseudo-terminal whose master this process holds: the slave's path is
// the "serial device" the tool opens, and the benchmark plays the module on
// the master, with nothing in between.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <cerrno>

namespace zel::bench {

class PtyMaster {
 public:
  PtyMaster() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && (grantpt(fd_) != 0 || unlockpt(fd_) != 0)) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0) {
      path_ = QString::fromLocal8Bit(ptsname(fd_));
      // Held as well, so that the master does not read as hung up (poll
      // reports POLLHUP, read fails) before the tool opens the slave.
      slave_ = ::open(ptsname(fd_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
  }
  ~PtyMaster() {
    if (slave_ >= 0) ::close(slave_);
    if (fd_ >= 0) ::close(fd_);
  }
  PtyMaster(const PtyMaster&) = delete;
  PtyMaster& operator=(const PtyMaster&) = delete;

  bool Ok() const { return fd_ >= 0 && slave_ >= 0; }
  int Fd() const { return fd_; }
  QString SlavePath() const { return path_; }

  // Blocks until every byte is in the pseudo-terminal.
  bool WriteAll(const char* data, qsizetype size) const {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, static_cast<size_t>(size));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= n;
    }
    return true;
  }
  bool WriteAll(const QByteArray& bytes) const { return WriteAll(bytes.constData(), bytes.size()); }

 private:
  int fd_ = -1;
  int slave_ = -1;
  QString path_;
};

}  // namespace zel::bench
