// zelmoran-cli: the module dialogue without a window, on many ports at once.

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/runner.h"

#include <QCoreApplication>

#include <unistd.h>
#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
  // A log that outgrows the size the system allows fails as a write, which
  // is reported and sets the exit code, instead of ending the run unseen.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zelmoran-cli"));
  using namespace zel::cli;

  const CommandLine commandLine = ParseCommandLine(QCoreApplication::arguments());
  if (commandLine.informational) {
    std::fputs(commandLine.text.toUtf8().constData(), stdout);
    return kSucceeded;
  }
  if (!commandLine.error.isEmpty()) {
    std::fprintf(stderr, "zelmoran-cli: %s\n", commandLine.error.toUtf8().constData());
    return kBadUsage;
  }
  return RunJobOnPorts(commandLine, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
}
