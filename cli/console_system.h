#pragma once
// What the runner's entry needs of the system beyond Qt.

#include <QString>

namespace zel::cli {

// Sets the process up for the runner's output, before anything is written:
// - a write past the size the system allows a file fails as a write, which
//   is reported and sets the exit code, instead of ending the run unseen
//   (Linux sends SIGXFSZ);
// - the runner writes UTF-8, and a Windows console shows it as such.
void PrepareConsole();

// Whether standard error is a terminal an operator watches.
bool StandardErrorIsTerminal();

// Who is logged in, for the records' operator; empty when the system cannot tell.
QString LoginName();

// Ends the process with `code` once the run is over and every file it wrote
// is closed: standard output and error are flushed first.
[[noreturn]] void EndProcess(int code);

}  // namespace zel::cli
