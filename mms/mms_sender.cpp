#include "mms/mms_sender.h"

#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "mms/picture_upload.h"
#include "mms/sendable_text.h"

#include <optional>

namespace zel {

MmsSender::MmsSender(ModuleDialogue& dialogue, const PictureUpload& upload)
    : dialogue_(dialogue), upload_(upload) {}

void MmsSender::SendMms() {
  // The command would land inside the picture data.
  DialogueEvents* events = dialogue_.Events();
  if (upload_.Streaming()) {
    if (events) events->MmsRefused();
    return;
  }

  Panel& panel = dialogue_.GetPanel();
  LinkState& state = dialogue_.State();

  const std::optional<QByteArray> recipients = SendableRecipients(panel.RecipientsText());
  if (!recipients) {
    dialogue_.AppendToMonitor(texts::InvalidRecipients());
    if (events) events->MmsRefused();
    return;
  }
  if (!state.pictureUploaded) {
    dialogue_.AppendToMonitor(texts::PictureNotUploaded());
    if (events) events->MmsRefused();
    return;
  }
  const std::optional<QByteArray> title = SendableTitle(panel.TitleText());
  if (!title) {
    dialogue_.AppendToMonitor(texts::TitleNotSendable());
    if (events) events->MmsRefused();
    return;
  }

  const QByteArray argument =
      title->isEmpty() ? *recipients : JoinText({*recipients, wire::kTitleSeparator, *title});
  dialogue_.SendToModule(
      TextToBytes(JoinText({state.mmsSendCommand, wire::kAssign, argument, wire::kLineEnd})),
      true);
  state.pictureUploaded = false;
  dialogue_.SetActionButtonsDisabled(true);
  if (events) events->MmsOrdered();
}

}  // namespace zel
