// The runner's system needs on Windows.

#include "cli/console_system.h"

#include <io.h>
#include <windows.h>
#include <cstdio>

namespace zel::cli {

void PrepareConsole() {
  // Only a console has a code page; for a pipe or a file this fails harmlessly.
  ::SetConsoleOutputCP(CP_UTF8);
}

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace zel::cli
