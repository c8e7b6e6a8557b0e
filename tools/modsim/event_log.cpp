/*
 * Writes the simulator's standard output. The device path goes through a blocking write loop.
 * Events are written only when a zero-timeout poll says the output can take them. Printable turns
 * raw bytes into one escaped line.
 */
#include "tools/modsim/event_log.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace zel::modsim {
namespace {

// EINTR is retried; any other error or a zero-byte write returns false, and both callers ignore
// that result.
bool WriteAll(QByteArrayView bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

void PrintDevicePath(QByteArrayView path) { WriteAll(path.toByteArray() + '\n'); }

void PrintEvent(QByteArrayView event) {
  // A pipe reports POLLOUT while it has room for a short line; files and
  // terminals always do.
  pollfd p{STDOUT_FILENO, POLLOUT, 0};
  // The zero timeout makes poll return at once, so if the output is full the event is simply
  // dropped.
  if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return;
  WriteAll(event.toByteArray() + '\n');
}

QByteArray Printable(QByteArrayView bytes, qsizetype limit) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  for (qsizetype i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = uchar(bytes[i]);
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        // For example, byte 0x1B becomes "\x1B" via kHex[1] and kHex[11].
        if (c < 0x20 || c >= 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  // The "..." is added only when the input was longer than limit.
  if (bytes.size() > limit) out += "...";
  return out;
}

}  // namespace zel::modsim
