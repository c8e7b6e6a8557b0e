#include "mms/mms_sender.h"

#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "mms/picture_upload.h"
#include "mms/sendable_text.h"

#include <optional>

namespace zel {

MmsSender::MmsSender(ModuleDialogue& dialogue, const Panel& panel, const PictureUpload& upload)
    : dialogue_(dialogue), panel_(panel), upload_(upload) {}

void MmsSender::SendMms() {
  // The command would land inside the picture data.
  DialogueEvents* events = dialogue_.Events();
  if (upload_.Streaming()) {
    if (events) events->MmsRefused();
    return;
  }

  const std::optional<QByteArray> recipients = SendableRecipients(panel_.RecipientsText());
  if (!recipients) {
    dialogue_.AppendToMonitor(MonitorEntry::Message, texts::InvalidRecipients());
    if (events) events->MmsRefused();
    return;
  }
  if (!dialogue_.PictureUploaded()) {
    dialogue_.AppendToMonitor(MonitorEntry::Message, texts::PictureNotUploaded());
    if (events) events->MmsRefused();
    return;
  }
  const std::optional<QByteArray> title = SendableTitle(panel_.TitleText());
  if (!title) {
    dialogue_.AppendToMonitor(MonitorEntry::Message, texts::TitleNotSendable());
    if (events) events->MmsRefused();
    return;
  }

  const QByteArray argument =
      title->isEmpty() ? *recipients : JoinText({*recipients, wire::kTitleSeparator, *title});
  dialogue_.SendToModule(TextToBytes(JoinText({dialogue_.MmsSendCommand(), wire::kAssign, argument,
                                               wire::kLineEnd})),
                         true);
  dialogue_.SetPictureUploaded(false);
  dialogue_.SetActionButtonsDisabled(true);
  if (events) events->MmsOrdered();
}

}  // namespace zel
