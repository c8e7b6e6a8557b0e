// The picture on the wire: raw file bytes in writes of 256, the tail joined
// to the last write, each written as the port has taken the one before; then
// after a pause the upload-end command. Nothing waits: the next write runs
// when the last is out, the pause is a timer.

#include "link/dialogue_presenter.h"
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
  // Only one stream at a time: two would interleave two pictures.
  if (streaming_) return;
  streaming_ = true;
  bytesStreamed_ = 0;
  pass_ = 0;
  changed_ = false;
  dialogue_.Channel().HoldForRawData();
  if (DialogueEvents* events = dialogue_.Channel().Events()) events->StreamStarted();

  const UploadState& state = state_;
  if (state.chunkCount != 0) {
    passes_ = state.chunkCount;
    panel_.SetProgressMaximum(state.chunkCount);
    WriteNextChunk();
  } else if (state.tailLength != 0) {
    passes_ = 0;  // a picture below one chunk goes out in a single write
    WriteNextChunk();
  } else {
    FinishData(DataOutcome::Done);
  }
}

void PictureUpload::WriteNextChunk() {
  UploadState& state = state_;
  AtChannel& channel = dialogue_.Channel();
  if (dialogue_.Closing()) return FinishData(DataOutcome::WindowClosing);
  if (channel.RawDataCut()) return FinishData(DataOutcome::ModuleRestarted);
  // Once the port has been closed under the stream the picture is cut; the
  // rest must not go to a port that has been opened again meanwhile.
  if (!port_.IsOpen()) return FinishData(DataOutcome::PortClosed);

  QFile* file = state.pictureFile.get();
  if (passes_ == 0) {
    // One read of the chosen length: a file that grew since it was chosen
    // must not be read again and again, and only what was measured is sent.
    const qint64 length = file && file->isOpen() ? file->size() : 0;
    state.chunkBuffer = ReadUpTo(file, state.tailLength);
    const qint64 position = file && file->isOpen() ? file->pos() : 0;
    // An emptied file has nothing left to read: show the bar full.
    ShowProgress(length > 0 ? static_cast<int>(position * 1000 / length) : 1000);
  } else {
    state.chunkBuffer = ReadUpTo(file, state.chunkSize);
    if (pass_ + 1 == passes_) {
      state.chunkBuffer = JoinBytes({state.chunkBuffer, ReadUpTo(file, state.tailLength)});
    }
    // The count is of the bytes read and about to be written: a file that
    // shrank since it was chosen gives short reads, and the status says so.
    // A double in its shortest form (docs/kept-on-purpose.md).
    bytesStreamed_ += state.chunkBuffer.size();
    dialogue_.Show().SetStatus(
        JoinText({texts::UploadedPrefix(), NumberText(static_cast<double>(bytesStreamed_)),
                  texts::UploadedSuffix()}));
  }
  // An empty read writes nothing; the stream goes on all the same.
  channel.WriteRawData(state.chunkBuffer, [this](bool) { OnChunkWritten(); });
}

void PictureUpload::OnChunkWritten() {
  UploadState& state = state_;
  if (passes_ == 0) bytesStreamed_ = state.chunkBuffer.size();
  if (DialogueEvents* events = dialogue_.Channel().Events()) {
    events->UploadProgress(bytesStreamed_, state.pictureLength);
  }
  if (passes_ == 0) {
    state.chunkBuffer = SpentChunk();
    return FinishData(DataOutcome::Done);
  }
  if (dialogue_.Closing()) return FinishData(DataOutcome::WindowClosing);
  if (dialogue_.Channel().RawDataCut()) return FinishData(DataOutcome::ModuleRestarted);
  state.chunkBuffer = SpentChunk();
  ShowProgress(progress_ + 1);
  if (++pass_ < passes_) return WriteNextChunk();
  FinishData(DataOutcome::Done);
}

bool PictureUpload::PictureChanged() const {
  const QFile* file = state_.pictureFile.get();
  const qint64 size = file && file->isOpen() ? file->size() : 0;
  return bytesStreamed_ != state_.pictureLength || size != state_.pictureLength;
}

void PictureUpload::FinishData(DataOutcome outcome) {
  UploadState& state = state_;
  // Only a stream that ran to its end can tell: a cut one sent less anyway.
  changed_ = outcome == DataOutcome::Done && PictureChanged();
  if (state.pictureFile) state.pictureFile->close();
  // The module still gets its end command: it must leave upload mode,
  // whatever it now holds.
  if (changed_) {
    dialogue_.Show().AppendToMonitor(MonitorEntry::Message, texts::PictureChangedDuringUpload());
  }
  dataDone_ = outcome == DataOutcome::Done;
  switch (outcome) {
    case DataOutcome::WindowClosing:
      // A closing window may have lost its controls and must not hear from
      // the module again: nothing more is written or shown.
      return EndStream(false, {}, false);
    case DataOutcome::ModuleRestarted:
      // A restarted module is out of upload mode: an end command would
      // reach it as a stray command.
      return EndStream(false, {}, true);
    case DataOutcome::Done:
    case DataOutcome::PortClosed:
      pause_.start(kEndCommandDelayMs);
      return;
  }
}

void PictureUpload::SendEndCommand() {
  if (dialogue_.Closing()) return EndStream(false, {}, false);
  // The banner may come during the pause, too.
  if (dialogue_.Channel().RawDataCut()) return EndStream(false, {}, true);
  EndStream(dataDone_ && port_.IsOpen(), EndCommand(), true);
}

void PictureUpload::EndStream(bool complete, std::optional<AtCommand> endCommand, bool emptyBar) {
  streaming_ = false;
  // The end command first, then the commands asked for meanwhile.
  dialogue_.Channel().ReleaseAfterRawData(std::move(endCommand));
  if (emptyBar) ShowProgress(0);
  if (DialogueEvents* events = dialogue_.Channel().Events()) {
    if (changed_) events->PictureChanged(bytesStreamed_, state_.pictureLength);
    events->UploadDataEnded(complete);
  }
}

AtCommand PictureUpload::EndCommand() {
  const QByteArray bytes = TextToBytes(JoinText({dialogue_.Words().uploadEnd, wire::kLineEnd}));
  AtCommand command{.bytes = bytes,
                    .outcomes = {wire::kPictureUploadOkLine, wire::kPictureDataErrorLine,
                                 wire::kFileSystemErrorLine}};
  command.onAnswer = [this, bytes](const AtAnswer& answer) {
    DialoguePresenter& show = dialogue_.Show();
    DialogueEvents* events = dialogue_.Channel().Events();
    const bool uploaded =
        answer.end == AnswerEnd::Outcome && answer.finalLine == wire::kPictureUploadOkLine;
    if (uploaded) dialogue_.SetPictureUploaded(true);
    show.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
    if (uploaded) {
      show.SetStatus(texts::StatusPictureUploaded());
      if (events) events->ReplyMatched(ModuleReply::PictureUploadOk, answer.bytes);
      return;
    }
    if (answer.finalLine == wire::kFileSystemErrorLine) {
      show.SetStatus(texts::StatusFileSystemError());
    }
    if (events && answer.end != AnswerEnd::Ok) events->ModuleRefused(bytes, answer.finalLine);
  };
  return command;
}

}  // namespace zel
