#pragma once
// What a port's upload (and the MMS send after it) has come to, as the
// dialogue's events told the runner's job.

namespace zel::cli {

struct UploadSteps {
  bool startOut = false;    // the start command is out for our picture
  bool streaming = false;   // the module's OK came: the picture streams
  bool dataEnded = false;   // every byte and the end command are out
  bool mmsOrdered = false;  // the send command is out
  bool restarted = false;   // the module restarted after it was asked: a failure is its
  int reportedPercent = -1;

  // A restart now loses what the module was asked for: an announced upload
  // whose stream has not begun, a picture it holds, or an MMS it was told to
  // send. A restart mid-stream loses nothing that cannot be sent again.
  bool RestartLosesWhatWasAsked() const {
    return mmsOrdered || dataEnded || (startOut && !streaming);
  }
};

}  // namespace zel::cli
