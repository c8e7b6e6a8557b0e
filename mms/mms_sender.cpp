#include "mms/mms_sender.h"

#include "link/gbk.h"
#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "mms/picture_upload.h"

#include <optional>

namespace zel {

namespace {

// A number written with dashes is not one the module can dial.
constexpr QByteArrayView kDash = "-";

// What the operator typed, as the module's code page carries it. Nothing is
// returned when a character would come out as "?" in the module, or when a
// control character (a line break above all) would cut the command in two.
std::optional<QByteArray> SendableText(const QString& typed) {
  for (QChar ch : typed) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return std::nullopt;
  }
  return gbk::EncodeExact(typed);
}

}  // namespace

MmsSender::MmsSender(ModuleDialogue& dialogue, const Panel& panel, const PictureUpload& upload)
    : dialogue_(dialogue), panel_(panel), upload_(upload) {}

void MmsSender::SendMms() {
  // The command would land inside the picture data.
  if (upload_.Streaming()) return;

  const std::optional<QByteArray> recipients = SendableText(panel_.RecipientsText());
  if (!recipients || FindText(*recipients, kDash) != -1 || TextEquals(*recipients, "")) {
    dialogue_.AppendToMonitor(texts::InvalidRecipients());
    return;
  }
  if (!dialogue_.PictureUploaded()) {
    dialogue_.AppendToMonitor(texts::PictureNotUploaded());
    return;
  }
  const std::optional<QByteArray> title = SendableText(panel_.TitleText());
  if (!title) {
    dialogue_.AppendToMonitor(texts::TitleNotSendable());
    return;
  }

  const QByteArray argument =
      title->isEmpty() ? *recipients : JoinText({*recipients, wire::kTitleSeparator, *title});
  dialogue_.SendToModule(
      TextToBytes(
          JoinText({dialogue_.MmsSendCommand(), wire::kAssign, argument, wire::kLineEnd})),
      true);
  dialogue_.SetPictureUploaded(false);
  dialogue_.SetActionButtonsDisabled(true);
}

}  // namespace zel
