// The runner's system needs on Windows.

#include "cli/console_system.h"

#include <io.h>
#include <windows.h>
#include <cstdio>
#include <iterator>

namespace zel::cli {

void PrepareConsole() {
  // Only a console has a code page; for a pipe or a file this fails harmlessly.
  ::SetConsoleOutputCP(CP_UTF8);
}

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

QString LoginName() {
  wchar_t name[257] = {};
  DWORD size = DWORD(std::size(name));
  if (!::GetUserNameW(name, &size)) return qEnvironmentVariable("USERNAME");
  return QString::fromWCharArray(name);
}

}  // namespace zel::cli
