// Kept apart: <asm/termbits.h> (termios2, any rate) clashes with <termios.h>.
#include "tools/modsim/line_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zel::modsim {

int HostLineRate(int masterFd) {
  if (masterFd < 0) return 0;
  struct termios2 t {};
  if (ioctl(masterFd, TCGETS2, &t) != 0) return 0;
  return int(t.c_ospeed);
}

}  // namespace zel::modsim
