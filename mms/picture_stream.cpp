// The picture on the wire: raw file bytes in writes of 256, the tail joined
// to the last write, then after a pause the upload-end command.

#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "mms/picture_upload.h"

#include <QFile>

namespace zel {

namespace {

// Up to n bytes from the current position; nothing from a file that is
// missing or closed.
QByteArray ReadUpTo(QFile* file, qint64 n) {
  if (!file || !file->isOpen() || n <= 0) return {};
  return file->read(n);
}

// Between writes the buffer holds one NUL byte, never sent: the spent-chunk
// mark (docs/kept-on-purpose.md).
QByteArray SpentChunk() { return QByteArray(1, '\0'); }

}  // namespace

void PictureUpload::ShowProgress(int position) {
  progress_ = position;
  panel_.SetProgressPosition(position);
}

void PictureUpload::StreamPicture() {
  // Only one stream at a time: a nested one would interleave two pictures.
  if (streaming_) return;
  streaming_ = true;
  bytesStreamed_ = 0;
  dialogue_.HoldLineForStream();

  const UploadState& state = state_;
  DataOutcome outcome = DataOutcome::Done;
  if (state.chunkCount != 0) {
    outcome = StreamChunks();
  } else if (state.tailLength != 0) {
    outcome = StreamSmallPicture();
  }
  FinishStream(outcome);
}

// A picture below one chunk goes out in a single write.
PictureUpload::DataOutcome PictureUpload::StreamSmallPicture() {
  UploadState& state = state_;
  QFile* file = state.pictureFile.get();

  // One read of the chosen length: a file that grew since it was chosen must
  // not be read again and again, and only what was measured is sent.
  const qint64 length = file && file->isOpen() ? file->size() : 0;
  state.chunkBuffer = ReadUpTo(file, state.tailLength);
  const qint64 position = file && file->isOpen() ? file->pos() : 0;
  // An emptied file has nothing left to read: show the bar full.
  ShowProgress(length > 0 ? static_cast<int>(position * 1000 / length) : 1000);
  if (!dialogue_.ProcessEvents()) return DataOutcome::WindowClosing;
  if (dialogue_.StreamCutByRestart()) return DataOutcome::ModuleRestarted;
  if (!port_.IsOpen()) return DataOutcome::PortClosed;

  if (!state.chunkBuffer.isEmpty()) dialogue_.SendPictureData(state.chunkBuffer);
  bytesStreamed_ = state.chunkBuffer.size();
  if (DialogueEvents* events = dialogue_.Events()) {
    events->UploadProgress(bytesStreamed_, state.pictureLength);
  }
  state.chunkBuffer = SpentChunk();
  return DataOutcome::Done;
}

PictureUpload::DataOutcome PictureUpload::StreamChunks() {
  UploadState& state = state_;

  panel_.SetProgressMaximum(state.chunkCount);
  const int passes = state.chunkCount;
  for (int pass = 1; pass <= passes; ++pass) {
    // Once the port has been closed under the stream the picture is cut; the
    // rest must not go to a port that has been opened again meanwhile.
    if (!port_.IsOpen()) return DataOutcome::PortClosed;

    QFile* file = state.pictureFile.get();
    state.chunkBuffer = ReadUpTo(file, state.chunkSize);
    if (pass == passes) {
      state.chunkBuffer = JoinBytes({state.chunkBuffer, ReadUpTo(file, state.tailLength)});
    }
    // The count is of the bytes read and about to be written: a file that
    // shrank since it was chosen gives short reads, and the status says so.
    // A double in its shortest form (docs/kept-on-purpose.md).
    bytesStreamed_ += state.chunkBuffer.size();
    dialogue_.SetStatus(
        JoinText({texts::UploadedPrefix(), NumberText(static_cast<double>(bytesStreamed_)),
                  texts::UploadedSuffix()}));
    // An empty read writes nothing.
    if (!state.chunkBuffer.isEmpty()) dialogue_.SendPictureData(state.chunkBuffer);
    if (DialogueEvents* events = dialogue_.Events()) {
      events->UploadProgress(bytesStreamed_, state.pictureLength);
    }

    if (!dialogue_.ProcessEvents()) return DataOutcome::WindowClosing;
    if (dialogue_.StreamCutByRestart()) return DataOutcome::ModuleRestarted;
    state.chunkBuffer = SpentChunk();
    ShowProgress(progress_ + 1);
  }
  return DataOutcome::Done;
}

bool PictureUpload::PictureChanged() const {
  const QFile* file = state_.pictureFile.get();
  const qint64 size = file && file->isOpen() ? file->size() : 0;
  return bytesStreamed_ != state_.pictureLength || size != state_.pictureLength;
}

void PictureUpload::FinishStream(DataOutcome outcome) {
  UploadState& state = state_;
  // Only a stream that ran to its end can tell: a cut one sent less anyway.
  const bool changed = outcome == DataOutcome::Done && PictureChanged();
  if (state.pictureFile) state.pictureFile->close();
  // The module still gets its end command: it must leave upload mode,
  // whatever it now holds.
  if (changed)
    dialogue_.AppendToMonitor(MonitorEntry::Message, texts::PictureChangedDuringUpload());

  // A closing window may have lost its controls and must not hear from the
  // module again: nothing more is written or shown. A restarted module is
  // out of upload mode: an end command would reach it as a stray command.
  bool endSent = false;
  switch (outcome) {
    case DataOutcome::WindowClosing:
      break;
    case DataOutcome::ModuleRestarted:
      ShowProgress(0);
      break;
    case DataOutcome::Done:
    case DataOutcome::PortClosed:
      // The banner may come during the pause before the end command, too.
      if (!dialogue_.Delay(kEndCommandDelayMs)) break;
      if (!dialogue_.StreamCutByRestart()) {
        endSent = dialogue_.SendStreamEndCommand(
            TextToBytes(JoinText({dialogue_.UploadEndCommand(), wire::kLineEnd})));
      }
      ShowProgress(0);
      break;
  }
  streaming_ = false;
  dialogue_.ReleaseLineAfterStream();
  if (DialogueEvents* events = dialogue_.Events()) {
    if (changed) events->PictureChanged(bytesStreamed_, state.pictureLength);
    events->UploadDataEnded(outcome == DataOutcome::Done && endSent);
  }
}

}  // namespace zel
