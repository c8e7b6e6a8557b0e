#pragma once
// Choosing, measuring and streaming the picture into the module.

namespace zel {

class ModuleDialogue;
class PictureChooser;

class PictureUpload {
 public:
  PictureUpload(ModuleDialogue& dialogue, PictureChooser& chooser);

  // Click handler of 按钮_上传.
  void BeginPictureUpload();
  // Run by the dispatcher on the OK that answers the upload-start command.
  void StreamPicture();
  // True while StreamPicture runs (between its first chunk and its end command).
  bool Streaming() const { return streaming_; }

  // The module takes pictures of at most this many bytes ("100K").
  static constexpr int kMaxPictureLength = 99999;
  // Bytes per write of picture data; the tail rides with the last chunk.
  static constexpr int kChunkSize = 256;
  // The module needs a pause after the last picture byte before the end command.
  static constexpr int kEndCommandDelayMs = 150;

 private:
  // How the data part of a stream ended.
  enum class DataOutcome {
    Done,           // everything chosen has been handed to the port
    PortClosed,     // the port went away: the rest of the picture is dropped
    ModuleRestarted,  // the module left upload mode: no more writes, no end command
    WindowClosing,  // stop at once: no more writes, no more controls
  };
  DataOutcome StreamSmallPicture();
  DataOutcome StreamChunks();
  void FinishStream(DataOutcome outcome);
  // An upload start that the module has not answered yet is dropped: a late
  // OK must not stream a picture that was refused.
  void DropPendingUploadStart();

  ModuleDialogue& dialogue_;
  PictureChooser& chooser_;
  bool streaming_ = false;
};

}  // namespace zel
