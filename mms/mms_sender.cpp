/*
 * Orders the uploaded picture sent as an MMS, refusing first when a picture stream is running, the
 * recipients or title cannot be sent, or no picture is uploaded. Each refusal, except during a
 * stream, shows why on the monitor, and every refusal reports MmsRefused. An accepted send queues
 * one command whose interim line updates the status. It clears the uploaded flag and disables the
 * action buttons until OnOutcome re-enables them and reports the module's verdict.
 */
#include "mms/mms_sender.h"

#include "link/dialogue_presenter.h"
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
  DialoguePresenter& show = dialogue_.Show();
  DialogueEvents* events = dialogue_.Channel().Events();
  if (upload_.Streaming()) {
    if (events) events->MmsRefused();
    return;
  }

  const std::optional<QByteArray> recipients = SendableRecipients(panel_.RecipientsText());
  if (!recipients) {
    show.AppendToMonitor(MonitorEntry::Message, texts::InvalidRecipients());
    if (events) events->MmsRefused();
    return;
  }
  if (!dialogue_.PictureUploaded()) {
    show.AppendToMonitor(MonitorEntry::Message, texts::PictureNotUploaded());
    if (events) events->MmsRefused();
    return;
  }
  const std::optional<QByteArray> title = SendableTitle(panel_.TitleText());
  if (!title) {
    show.AppendToMonitor(MonitorEntry::Message, texts::TitleNotSendable());
    if (events) events->MmsRefused();
    return;
  }

  // Recipients "123" and title "Hi" give "123;Hi"; an empty title leaves just "123", with no
  // separator.
  const QByteArray argument =
      title->isEmpty() ? *recipients : JoinText({*recipients, wire::kTitleSeparator, *title});
  const QByteArray bytes =
      TextToBytes(JoinText({dialogue_.Words().mmsSend, wire::kAssign, argument, wire::kLineEnd}));
  // The send ends on any of the three outcome lines; the interim line only reports progress.
  AtCommand command{.bytes = bytes,
                    .outcomes = {wire::kMmsSendOkLine, wire::kMmsSendFailLine,
                                 wire::kFileSystemErrorLine},
                    .interim = wire::kMmsSendingLine};
  command.onInterim = [this](const AtAnswer& answer) {
    DialoguePresenter& show = dialogue_.Show();
    show.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
    show.SetStatus(texts::StatusMmsSending());
    if (DialogueEvents* events = dialogue_.Channel().Events()) {
      events->ReplyMatched(ModuleReply::MmsSending, answer.bytes);
    }
  };
  // The command bytes are captured so a refusal can name the command the module turned down.
  command.onAnswer = [this, bytes](const AtAnswer& answer) { OnOutcome(bytes, answer); };
  dialogue_.Channel().Send(std::move(command));
  // Cleared as soon as the command is queued, so a second send needs a fresh upload whatever the
  // outcome.
  dialogue_.SetPictureUploaded(false);
  show.SetActionButtonsDisabled(true);
  if (events) events->MmsOrdered();
}

// The send is over either way; the action buttons come back. A failure the
// module states (ERROR, +CME ERROR) is a failed send as well.
void MmsSender::OnOutcome(const QByteArray& command, const AtAnswer& answer) {
  DialoguePresenter& show = dialogue_.Show();
  DialogueEvents* events = dialogue_.Channel().Events();
  show.SetActionButtonsDisabled(false);
  show.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
  if (answer.finalLine == wire::kMmsSendOkLine) {
    show.SetStatus(texts::StatusMmsSent());
    if (events) events->ReplyMatched(ModuleReply::MmsSendOk, answer.bytes);
    return;
  }
  if (answer.finalLine == wire::kMmsSendFailLine) {
    show.SetStatus(texts::StatusMmsFailed());
    if (events) events->ReplyMatched(ModuleReply::MmsSendFail, answer.bytes);
    return;
  }
  // A plain OK is neither success nor failure here: the reply is logged and the buttons come back,
  // but no status or event follows.
  if (answer.end == AnswerEnd::Ok) return;
  show.SetStatus(answer.finalLine == wire::kFileSystemErrorLine ? texts::StatusFileSystemError()
                                                                : texts::StatusMmsFailed());
  if (events) events->ModuleRefused(command, answer.finalLine);
}

}  // namespace zel
