// The runner's system needs on Linux.

#include "cli/console_system.h"

#include <pwd.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace zel::cli {

// Ignoring SIGXFSZ makes a write past the file size limit fail with an error instead of ending the
// process.
void PrepareConsole() { std::signal(SIGXFSZ, SIG_IGN); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

QString LoginName() {
  QString user = qEnvironmentVariable("USER");
  // When USER is unset or empty, the password entry of the real user ID supplies the name; an
  // empty string remains otherwise.
  if (user.isEmpty()) {
    if (const passwd* entry = ::getpwuid(::getuid())) user = QString::fromLocal8Bit(entry->pw_name);
  }
  return user;
}

void EndProcess(int code) { std::exit(code); }

}  // namespace zel::cli
