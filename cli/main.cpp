// zelmoran-cli: the module dialogue without a window, on many ports at once;
// and the report of the records it kept.

#include "cli/command_line.h"
#include "cli/console_system.h"
#include "cli/exit_codes.h"
#include "cli/report_command.h"
#include "cli/runner.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

// The report's page draws its charts with Qt Charts, which needs a
// QApplication; it draws into SVG, so no display is needed.
int Report(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  std::unique_ptr<QCoreApplication> application;
  if (zel::cli::WantsHtml(arguments)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("zelmoran-cli"));
  return zel::cli::RunReport(QCoreApplication::arguments(), stdout, stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
  zel::cli::PrepareConsole();
  if (argc > 1 && std::string_view(argv[1]) == "report") return Report(argc, argv);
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
