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

void EndProcess(int code) {
  std::fflush(nullptr);
  // Not ExitProcess: it stops the other threads wherever they are (Qt's I/O
  // completion thread, the system's wait threads of a serial port) and then
  // unloads the DLLs, and the MinGW runtime's unload can wait on a lock that
  // a stopped thread held. Under Wine, one run in three hung there for good
  // after printing its result. Nothing is left to unload for: every file is
  // closed and the output flushed.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  ::ExitProcess(static_cast<UINT>(code));  // only if the system refused the above
}

}  // namespace zel::cli
