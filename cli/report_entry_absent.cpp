/*
 * Answers every report on a build lacking Qt SQL, Qt Charts or Qt Svg with a message on stderr and
 * the bad-usage exit code.
 */
#include "cli/report_entry.h"

#include "cli/exit_codes.h"

#include <cstdio>

namespace zel::cli {

int RunReportEntry(int, char*[]) {
  std::fputs(
      "zelmoran-cli report: this build draws no report: the Qt it was built with lacks Qt "
      "SQL, Qt Charts or Qt Svg\n",
      stderr);
  return kBadUsage;
}

}  // namespace zel::cli
