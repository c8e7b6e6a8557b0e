#pragma once
// Choosing, measuring and streaming the picture into the module. The upload
// start, the picture and the end command are a chain on the AT channel: the
// start command's OK streams the picture, one write as the port takes the
// last, and a timer makes the pause before the end command.

#include "link/at_command.h"
#include "mms/upload_state.h"

#include <QTimer>
#include <optional>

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
  // Runs on the module's OK to the upload-start command.
  void StreamPicture();
  // True from the first chunk to the end command.
  bool Streaming() const { return streaming_; }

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
  void OnUploadStartAnswered(const AtAnswer& answer, int upload);
  // The module refused the upload start: the chosen file is closed.
  void RefuseUploadStart();
  void WriteNextChunk();
  void OnChunkWritten();
  void FinishData(DataOutcome outcome);
  void SendEndCommand();
  // `endCommand` goes out first, then what waited for the stream;
  // `emptyBar`: the bar goes back to 0.
  void EndStream(bool complete, std::optional<AtCommand> endCommand, bool emptyBar);
  AtCommand EndCommand();
  // The file no longer holds the bytes measured when it was chosen: it
  // shrank (fewer were sent) or grew (the rest was left out).
  bool PictureChanged() const;
  // The one writer of progress_: the bar shows what the stream counted.
  void ShowProgress(int position);

  ModuleDialogue& dialogue_;
  Panel& panel_;
  const ModulePort& port_;
  PictureChooser& chooser_;
  UploadState state_;
  // Each choice of a picture is a new upload: the answer to an older upload
  // start streams nothing.
  int upload_ = 0;
  bool streaming_ = false;
  int pass_ = 0;              // writes done in this stream
  int passes_ = 0;            // writes the stream makes, fixed when it begins
  qint64 bytesStreamed_ = 0;  // picture bytes handed to the port by this stream
  bool changed_ = false;      // the picture changed, as the data's end found it
  bool dataDone_ = false;     // every byte chosen was handed to the port
  QTimer pause_;              // before the end command
  // The bar's position as the streams left it: the chunks written so far,
  // the share of a small picture read, or 0 once a stream is over.
  int progress_ = 0;
};

}  // namespace zel
