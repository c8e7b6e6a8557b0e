#pragma once
// Choosing, measuring and streaming the picture into the module.

#include "mms/upload_state.h"

namespace zel {

class ModuleDialogue;
class ModulePort;
class Panel;
class PictureChooser;

class PictureUpload {
 public:
  // `panel` shows the progress bar; `port` says whether the line is still
  // there between chunks. Both are the dialogue's own, handed in by the shell.
  PictureUpload(ModuleDialogue& dialogue, Panel& panel, const ModulePort& port,
                PictureChooser& chooser);

  // Click handler of 按钮_上传.
  void BeginPictureUpload();
  // Run by the dispatcher on the OK that answers the upload-start command.
  void StreamPicture();
  // True while StreamPicture runs (between its first chunk and its end command).
  bool Streaming() const { return streaming_; }
  // The module refused the upload start: the chosen file is closed; a new
  // upload opens its own.
  void ClosePicture();

  const UploadState& State() const { return state_; }
  // Part of the exit hook: frees the chunk buffer; the file is left as it is.
  void Release();

  // The module takes pictures of at most this many bytes ("100K").
  static constexpr int kMaxPictureLength = 99999;
  // Bytes per write of picture data; the tail rides with the last chunk.
  static constexpr int kChunkSize = 256;
  // The module needs a pause after the last picture byte before the end command.
  static constexpr int kEndCommandDelayMs = 150;

 private:
  // How the data part of a stream ended.
  enum class DataOutcome {
    Done,             // everything chosen has been handed to the port
    PortClosed,       // the port went away: the rest of the picture is dropped
    ModuleRestarted,  // the module left upload mode: no more writes, no end command
    WindowClosing,    // stop at once: no more writes, no more controls
  };
  DataOutcome StreamSmallPicture();
  DataOutcome StreamChunks();
  void FinishStream(DataOutcome outcome);
  // The file no longer holds the bytes measured when it was chosen: it
  // shrank (fewer were sent) or grew (the rest was left out).
  bool PictureChanged() const;
  // An upload start that the module has not answered yet is dropped: a late
  // OK must not stream a picture that was refused.
  void DropPendingUploadStart();
  // The one writer of progress_: the bar shows what the stream counted.
  void ShowProgress(int position);

  ModuleDialogue& dialogue_;
  Panel& panel_;
  const ModulePort& port_;
  PictureChooser& chooser_;
  UploadState state_;
  bool streaming_ = false;
  qint64 bytesStreamed_ = 0;  // picture bytes handed to the port by this stream
  // The bar's position as the streams left it: the chunks written so far,
  // the share of a small picture read, or 0 once a stream is over.
  int progress_ = 0;
};

}  // namespace zel
