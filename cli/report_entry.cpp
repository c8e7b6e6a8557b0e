#include "cli/report_entry.h"

#include "cli/report_command.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace zel::cli {

// The report's page draws its charts with Qt Charts, which needs a
// QApplication; it draws into SVG, so no display is needed.
int RunReportEntry(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  std::unique_ptr<QCoreApplication> application;
  if (WantsHtml(arguments)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("zelmoran-cli"));
  return RunReport(QCoreApplication::arguments(), stdout, stderr);
}

}  // namespace zel::cli
