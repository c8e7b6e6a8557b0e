// What a matching row of the reply table does. The connection-test rows are
// the test's own steps; the rest touch the upload's flags, the picture
// stream and the rate switch, which meet here.

#include "link/module_dialogue.h"
#include "link/reply_table.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

namespace {

// The module needs a moment after its banner before it takes a command.
constexpr int kEchoOffDelayMs = 10;

}  // namespace

bool ModuleDialogue::PerformReplyRow(const ReplyRow& row) {
  switch (row.action) {
    case ReplyAction::Banner:
      return PerformBanner(row);
    case ReplyAction::BareOk:
      return PerformBareOk(row);
    case ReplyAction::Report:
      PerformReport(row);
      return true;
    case ReplyAction::SimStep:
      test_.SimStep();
      return true;
    case ReplyAction::OperatorStep:
      test_.OperatorStep();
      return true;
    case ReplyAction::SignalStep:
      test_.SignalStep();
      return true;
  }
  return true;
}

bool ModuleDialogue::PerformBanner(const ReplyRow& row) {
  channel_.LogReply(row.label());
  channel_.ClearReceiveBuffer();
  // A banner while a picture streams: the module restarted and dropped out
  // of upload mode. The stream, waiting beneath this call, stops.
  const bool cut = channel_.LineHeld();
  if (cut) CutStreamForRestart();
  // An upload start the module had not answered is lost with the restart: a
  // later OK (answering something else) must not stream.
  if (upload_.startPending) SetUploadStartPending(false);
  // Bytes arriving meanwhile are handled by their own calls; the send below
  // drops whatever they leave in the buffer.
  if (!Delay(kEchoOffDelayMs)) return false;
  const QByteArray echoOff = TextToBytes(wire::kEchoOff);
  // The restarted module is out of upload mode: its echo-off cannot land in
  // picture data, and it goes first, before the commands held back. The
  // picture bytes that reached the module after it started are a command
  // line to it, and one that met an "AT" in the picture is open still: a
  // line end first closes it, or the echo-off would only add to it.
  if (cut) {
    channel_.WriteCommand(JoinBytes({wire::kLineEnd, echoOff}), true);
  } else {
    channel_.SendToModule(echoOff, true);
  }
  return true;
}

bool ModuleDialogue::PerformBareOk(const ReplyRow& row) {
  channel_.LogReply(row.label());
  channel_.ClearReceiveBuffer();
  if (upload_.startPending) {
    // The upload start wins: a pending rate switch waits for a later OK.
    SetUploadStartPending(false);
    if (streamPicture_) streamPicture_();
    return !Closing();
  }
  if (rate_.Pending()) rate_.Complete();
  return true;
}

void ModuleDialogue::PerformReport(const ReplyRow& row) {
  if (row.confirmsPicture) SetPictureUploaded(true);
  if (row.enablesActionButtons) SetActionButtonsDisabled(false);
  channel_.LogReply(row.label());
  // Asked only of a routine confirmation: the notice then stands once more.
  const bool noticeStands = row.yieldsToRestartNotice && presenter_.YieldToRestartNotice();
  if (row.status && !noticeStands) SetStatus(row.status());
  // As with the bare OK, an upload start goes first: a rate switch waits for
  // an answer of its own.
  if (row.refusesUploadStart && upload_.startPending) {
    RefuseUploadStart();
  } else if (row.refusesRateSwitch && rate_.Pending()) {
    rate_.Fail();
  }
  channel_.ClearReceiveBuffer();
}

void ModuleDialogue::CutStreamForRestart() {
  channel_.MarkStreamCut();
  SetPictureUploaded(false);
  presenter_.SetRestartNotice(texts::StatusUploadCutByRestart());
}

void ModuleDialogue::RefuseUploadStart() {
  SetUploadStartPending(false);
  if (closePicture_) closePicture_();
  AppendToMonitor(MonitorEntry::Message, texts::UploadRefusedByModule());
}

}  // namespace zel
