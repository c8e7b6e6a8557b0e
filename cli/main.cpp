// zelmoran-cli: the module dialogue without a window, on many ports at once;
// and the report of the records it kept.

#include "cli/command_line.h"
#include "cli/console_system.h"
#include "cli/exit_codes.h"
#include "cli/report_entry.h"
#include "cli/runner.h"

#include <QCoreApplication>

#include <cstdio>
#include <string_view>

namespace {

int Run(int argc, char* argv[]) {
  if (argc > 1 && std::string_view(argv[1]) == "report")
    return zel::cli::RunReportEntry(argc, argv);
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
  return RunJobOnPorts(commandLine, stdout, stderr, StandardErrorIsTerminal());
}

}  // namespace

int main(int argc, char* argv[]) {
  zel::cli::PrepareConsole();
  // The application and everything of the run are gone before the end.
  zel::cli::EndProcess(Run(argc, argv));
}
