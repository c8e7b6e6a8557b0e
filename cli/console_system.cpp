// The runner's system needs on Linux.

#include "cli/console_system.h"

#include <unistd.h>
#include <csignal>

namespace zel::cli {

void PrepareConsole() { std::signal(SIGXFSZ, SIG_IGN); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace zel::cli
