#pragma once
// The runner's exit codes; with several ports or rounds the highest wins.

namespace zel::cli {

enum ExitCode : int {
  kSucceeded = 0,
  kModuleFailed = 1,  // the module answered with a failure
  kBadUsage = 2,      // bad usage or input; nothing was written to any port
  kPortFailed = 3,    // a port could not be opened or was lost
  kTimedOut = 4,      // an awaited reply did not come in time
  // Every port succeeded, but a report or log file could not be written
  // whole (--junit, --log-dir). Never given when a port failed: that code stands.
  kReportOrLogNotWritten = 5,
  kPictureChanged = 6,  // the picture file changed while it was being sent
  kInterrupted = 130,   // SIGINT or SIGTERM
};

// A report or log that could not be written never hides the run's result:
// the run's own code stands when it is not 0, and only a run that succeeded
// ends with kReportOrLogNotWritten. (Not the highest of the two: 5 would
// hide a failed module's 1.)
constexpr int ExitCodeWithoutReport(int runCode) {
  return runCode == kSucceeded ? kReportOrLogNotWritten : runCode;
}

}  // namespace zel::cli
