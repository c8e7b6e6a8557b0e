#include "mms/picture_upload.h"

#include "link/dialogue_presenter.h"
#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "mms/picture_chooser.h"

#include <QFile>
#include <cmath>
#include <limits>
#include <memory>

namespace zel {

namespace {

// Opened for reading only: the upload never writes the picture, so a
// read-only file or mount serves as well. Nothing is created: the picture
// must already be there. Unbuffered: QFile would otherwise read ahead 16 KB,
// holding more than one chunk and sending stale bytes of a file that shrank
// during the stream; each chunk must be read from the file as it is then.
std::unique_ptr<QFile> OpenPicture(const QString& path) {
  if (path.isEmpty()) return nullptr;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
    return nullptr;
  }
  return file;
}

// The length field is 32 bits; a larger file must still count as too large
// rather than wrap round to a small length.
int32_t LengthField(qint64 size) {
  if (size > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(size);
}

}  // namespace

PictureUpload::PictureUpload(ModuleDialogue& dialogue, Panel& panel, const ModulePort& port,
                             PictureChooser& chooser)
    : dialogue_(dialogue), panel_(panel), port_(port), chooser_(chooser) {
  pause_.setSingleShot(true);
  pause_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&pause_, &QTimer::timeout, [this] { SendEndCommand(); });
}

void PictureUpload::Release() { state_.chunkBuffer = QByteArray(); }

void PictureUpload::BeginPictureUpload() {
  // A new upload would replace the file and counts the running stream reads,
  // and its command would land inside the picture data.
  if (streaming_) return;
  const std::optional<QString> path = chooser_.Choose();
  // The dialog is modal: the window may have begun to close meanwhile.
  if (!path || streaming_ || dialogue_.Closing()) return;

  // An earlier upload start the module has not answered streams nothing now.
  const int upload = ++upload_;
  UploadState& state = state_;
  dialogue_.Show().SetStatus(texts::StatusPictureChosen());
  state.chunkBuffer.clear();
  state.pictureLength = 0;
  state.chunkCount = 0;
  state.tailLength = 0;

  // An earlier upload whose stream never ran still holds its file open.
  if (state.pictureFile) state.pictureFile->close();
  state.pictureFile = OpenPicture(*path);
  DialogueEvents* events = dialogue_.Channel().Events();
  if (!state.pictureFile) {
    if (events) events->UploadRefused();
    return;
  }

  state.chunkSize = kChunkSize;
  const qint64 size = state.pictureFile->size();
  state.pictureLength = LengthField(size);
  // Quotient and remainder of doubles, truncated (docs/kept-on-purpose.md).
  const double length = state.pictureLength;
  state.chunkCount = static_cast<int32_t>(TruncateToInt(length / state.chunkSize));
  state.tailLength = static_cast<int32_t>(TruncateToInt(std::fmod(length, state.chunkSize)));

  dialogue_.Show().AppendToMonitor(MonitorEntry::Message,
                                   JoinText({texts::PictureLengthPrefix(), QByteArray::number(size),
                                             wire::kLineEnd}));
  if (state.pictureLength > kMaxPictureLength) {
    dialogue_.Show().AppendToMonitor(MonitorEntry::Message, texts::PictureTooLarge());
    state.pictureFile->close();
    if (events) events->UploadRefused();
    return;
  }

  AtCommand command{.bytes = TextToBytes(JoinText({dialogue_.Words().uploadStart, wire::kLineEnd})),
                    .outcomes = {wire::kFileSystemErrorLine}};
  command.onAnswer = [this, upload](const AtAnswer& answer) {
    OnUploadStartAnswered(answer, upload);
  };
  dialogue_.Channel().Send(std::move(command));
  if (events) events->UploadStarted(size);
}

void PictureUpload::OnUploadStartAnswered(const AtAnswer& answer, int upload) {
  DialoguePresenter& show = dialogue_.Show();
  DialogueEvents* events = dialogue_.Channel().Events();
  show.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
  const bool current = upload == upload_ && !streaming_;
  if (answer.end == AnswerEnd::Ok) {
    if (events) events->ReplyMatched(ModuleReply::Ok, answer.bytes);
    // The module is in upload mode: the picture goes now. An OK to an
    // upload start whose picture was since replaced or refused streams nothing.
    if (current) StreamPicture();
    return;
  }
  if (answer.end == AnswerEnd::Outcome) show.SetStatus(texts::StatusFileSystemError());
  if (current) RefuseUploadStart();
  if (events) {
    events->ModuleRefused(TextToBytes(JoinText({dialogue_.Words().uploadStart, wire::kLineEnd})),
                          answer.finalLine);
  }
}

void PictureUpload::RefuseUploadStart() {
  if (state_.pictureFile) state_.pictureFile->close();
  dialogue_.Show().AppendToMonitor(MonitorEntry::Message, texts::UploadRefusedByModule());
}

}  // namespace zel
