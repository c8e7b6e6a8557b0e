#pragma once
// The module's end of a pseudo-terminal: the test holds the master and
// points ZELMORAN_COM<n> at the slave. It also keeps one slave descriptor
// open, so that bytes written before the component opens stay in the line
// and the test can read back the line settings the component applied.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace zel::test {

class PtyPeer {
 public:
  PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (!name) return;
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
      ::cfmakeraw(&tio);  // no echo of what the peer writes before the open
      ::tcsetattr(slave_, TCSANOW, &tio);
    }
  }
  ~PtyPeer() {
    if (slave_ >= 0) ::close(slave_);
    HangUp();
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool Valid() const { return master_ >= 0 && slave_ >= 0; }
  QString SlavePath() const { return path_; }
  QByteArray SlavePathBytes() const { return path_.toLocal8Bit(); }

  // The line settings as the slave side has them now.
  termios LineSettings() const {
    termios tio{};
    ::tcgetattr(slave_, &tio);
    return tio;
  }
  bool SetLineSettings(const termios& tio) { return ::tcsetattr(slave_, TCSANOW, &tio) == 0; }

  // The output rate the component set on the line.
  speed_t LineSpeed() const {
    termios tio{};
    ::tcgetattr(slave_, &tio);
    return ::cfgetospeed(&tio);
  }

  void Write(const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(master_, data.constData() + done, data.size() - done);
      if (n > 0) {
        done += n;
      } else {
        pollfd p{master_, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) return;
      }
    }
  }

  // Everything that arrives within `ms`, or until `enough` bytes are in.
  QByteArray Read(int ms, qsizetype enough = -1) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (master_ >= 0 && (enough < 0 || got.size() < enough)) {
      const qint64 left = ms - clock.elapsed();
      if (left <= 0) break;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, n);
      } else {
        // No slave open at the moment: the master reads EIO and polls as
        // ready. Wait a little rather than spin.
        ::usleep(1000);
      }
    }
    return got;
  }

  // Everything written to the device and not read yet; does not wait.
  QByteArray ReadAvailable() {
    QByteArray all;
    char chunk[4096];
    ssize_t n;
    while (master_ >= 0 && (n = ::read(master_, chunk, sizeof chunk)) > 0) all.append(chunk, n);
    return all;
  }

  // Like Read, but dispatches the test's events while it waits, for a device
  // written by the window running in the same thread.
  QByteArray ReadFor(int ms, qsizetype enough) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < enough && clock.elapsed() < ms) {
      got += ReadAvailable();
      if (got.size() < enough) QTest::qWait(5);
    }
    return got;
  }

  // The module side goes away: the slave sees a hang-up.
  void HangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  QString path_;
};

}  // namespace zel::test
