#pragma once
// Runs one job on every port at once, a thread per port, and gathers their
// events on the calling (main) thread until every port is done.

#include "cli/command_line.h"

#include <cstdio>

namespace zel::cli {

// Returns the exit code. `errIsTerminal`: whether progress may be drawn.
int RunJobOnPorts(const CommandLine& commandLine, FILE* out, FILE* err, bool errIsTerminal);

}  // namespace zel::cli
