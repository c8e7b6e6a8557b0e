#pragma once
// The runner's exit codes; with several ports or rounds the highest wins.

namespace zel::cli {

enum ExitCode : int {
  kSucceeded = 0,
  kModuleFailed = 1,      // the module answered with a failure
  kBadUsage = 2,          // bad usage or input; nothing was written to any port
  kPortFailed = 3,        // a port could not be opened or was lost
  kTimedOut = 4,          // an awaited reply did not come in time
  kReportNotWritten = 5,  // every port succeeded, but the JUnit report could not be written
  kInterrupted = 130,     // SIGINT or SIGTERM
};

// A report that could not be written never hides the run's result: the
// run's own code stands when it is not 0, and only a run that succeeded
// ends with kReportNotWritten. (Not the highest of the two: 5 would hide a
// failed module's 1.)
constexpr int ExitCodeWithoutReport(int runCode) {
  return runCode == kSucceeded ? kReportNotWritten : runCode;
}

}  // namespace zel::cli
