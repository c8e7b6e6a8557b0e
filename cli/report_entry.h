#pragma once
// `zelmoran-cli report ...`: the store's records, read back. A build whose Qt
// has Qt SQL, Qt Charts and Qt Svg prints and draws them (report_entry.cpp);
// one without them says so (report_entry_absent.cpp).

namespace zel::cli {

// The whole process for the report: its application object, its arguments
// (argv[1] is "report"), its exit code.
int RunReportEntry(int argc, char* argv[]);

}  // namespace zel::cli
