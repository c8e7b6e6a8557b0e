/*
 * Owns the pseudo-terminal: Create opens a nonblocking master, opens and closes the slave once so
 * hang-ups show, and watches the slave's opens and closes; the other methods ask the master about
 * holders and the host's line settings.
 */
#include "tools/modsim/pty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zel::modsim {

PtyDevice::~PtyDevice() { Destroy(); }

bool PtyDevice::Create(QString* error) {
  Destroy();
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[128] = {};
  // On failure the half-made master is closed and the members stay as Destroy left them.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, name, sizeof name) != 0) {
    *error = QStringLiteral("cannot create a pseudo-terminal: %1")
                 .arg(QString::fromLocal8Bit(strerror(errno)));
    if (master >= 0) ::close(master);
    return false;
  }
  master_ = master;
  slavePath_ = QByteArray(name);

  // Until the slave has been opened once the master reports nothing at all;
  // after one open and close it reports POLLHUP whenever nobody holds the
  // slave, which makes "is a host there" a plain question.
  const int probe = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (probe >= 0) ::close(probe);

  // A watch that cannot be set is no error: ReadHolderChanges then returns nothing, and presence
  // rests on the hang-up state alone.
  watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 && inotify_add_watch(watch_, name, IN_OPEN | IN_CLOSE) < 0) {
    ::close(watch_);
    watch_ = -1;
  }
  return true;
}

void PtyDevice::Destroy() {
  if (watch_ >= 0) ::close(watch_);
  if (master_ >= 0) ::close(master_);
  watch_ = -1;
  master_ = -1;
  slavePath_.clear();
}

QList<PtyDevice::HolderChange> PtyDevice::ReadHolderChanges() {
  QList<HolderChange> changes;
  if (watch_ < 0) return changes;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(watch_, buffer, sizeof buffer);
    // The watch is nonblocking, so the loop ends once no events are queued.
    if (n <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_OPEN) changes.append(HolderChange::Opened);
      if (event->mask & IN_CLOSE) changes.append(HolderChange::Closed);
      // Each record is the header plus len bytes of name; a record with both an open and a close
      // bit adds Opened before Closed.
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  return changes;
}

bool PtyDevice::HostAttached() const {
  if (master_ < 0) return false;
  pollfd p{master_, 0, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & POLLHUP) == 0;
}

bool PtyDevice::HostLineIsRaw() const {
  termios t{};
  // On a pty master these calls reach the slave's settings.
  if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

bool PtyDevice::HostLineEchoes() const {
  termios t{};
  if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
  return (t.c_lflag & ECHO) != 0;
}

}  // namespace zel::modsim
