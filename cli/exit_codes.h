#pragma once
// The runner's exit codes; with several ports the highest wins.

namespace zel::cli {

enum ExitCode : int {
  kSucceeded = 0,
  kModuleFailed = 1,    // the module answered with a failure
  kBadUsage = 2,        // bad usage or input; nothing was written to any port
  kPortFailed = 3,      // a port could not be opened or was lost
  kTimedOut = 4,        // an awaited reply did not come in time
  kPictureChanged = 5,  // the picture file changed while it was being sent
  kInterrupted = 130,   // SIGINT or SIGTERM
};

}  // namespace zel::cli
