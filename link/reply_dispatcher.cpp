// The handler of every received byte: the buffer grows by the byte; where a
// line ends, a line the module said on its own (or its echo) is set aside;
// then the reply table is tested row by row.

#include "link/module_dialogue.h"
#include "link/reply_table.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

#include <algorithm>

namespace zel {

namespace {

// The module needs a moment after its banner before it takes a command.
constexpr int kEchoOffDelayMs = 10;

}  // namespace

void ModuleDialogue::OnModuleByte(uint8_t received) {
  // A byte that reaches a closing window belongs to no conversation any more.
  if (Closing()) return;
  if (events_) events_->ByteReceived(received);
  // The byte joins the buffer as its one-byte text: the byte 0 makes the
  // empty text (CharFromCode) and leaves the buffer as it was; the rows are
  // tested all the same. Appended directly, without a text per byte.
  const bool lineEnded = received != 0 && state_.receiveBuffer.Append(static_cast<char>(received));
  NoteByteForQuietReport();
  // A final result line ends whatever answer the buffer holds; it is never
  // one to set aside.
  const QByteArrayView line = lineEnded ? state_.receiveBuffer.CompletedLine() : QByteArrayView();
  const bool answerOk = lineEnded && line == wire::kOkLine;
  const bool answerFailed =
      lineEnded && (line == wire::kErrorLine || line.startsWith(wire::kCmeErrorPrefix));
  // Whole lines only, and only where one ends: a notice or an echo is gone
  // before the rows see the buffer.
  if (lineEnded && !SetAsideCompletedLine()) return;
  if (events_ && (answerOk || answerFailed)) {
    events_->AnswerEnded(answerOk ? ModuleReply::Ok : ModuleReply::Error,
                         state_.receiveBuffer.Bytes());
    if (Closing()) return;
  }

  // Every row is tested once, on the buffer and flags as the rows before it
  // (and any handler nested in their waits) left them.
  for (const ReplyRow& row : ReplyTable()) {
    if (RowHolds(row, state_) && !PerformReplyRow(row)) return;
  }
}

bool ModuleDialogue::SetAsideCompletedLine() {
  ReceiveBuffer& buffer = state_.receiveBuffer;
  const AsideLine kind = linesSetAside_.Sort(buffer);
  if (kind == AsideLine::None) return true;
  const qsizetype from = buffer.CompletedLineFrameStart();
  const QByteArray bytes = buffer.Bytes().sliced(from);
  // Logged as a reply is, without what was shown already as unrecognised.
  const qsizetype unshown = std::min(bytes.size(), buffer.Unreported().size());
  AppendToMonitor(MonitorEntry::Notice,
                  JoinText({texts::GprsLabel(), QByteArrayView(bytes).last(unshown)}));
  buffer.Truncate(from);
  if (events_) events_->LineSetAside(kind, bytes);
  return !Closing();
}

void ModuleDialogue::RefuseUploadStart() {
  SetUploadStartPending(false);
  if (closePicture_) closePicture_();
  AppendToMonitor(MonitorEntry::Message, texts::UploadRefusedByModule());
}

bool ModuleDialogue::PerformReplyRow(const ReplyRow& row) {
  if (events_) events_->ReplyMatched(row.reply, state_.receiveBuffer.Bytes());
  switch (row.action) {
    case ReplyAction::Banner: {
      LogReply(row.label());
      ClearReceiveBuffer();
      // A banner while a picture streams: the module restarted and dropped
      // out of upload mode. The stream, waiting beneath this call, stops.
      const bool cut = lineHeld_;
      if (cut) CutStreamForRestart();
      // An upload start the module had not answered is lost with the
      // restart: a later OK (answering something else) must not stream.
      if (state_.uploadStartPending) SetUploadStartPending(false);
      // Bytes arriving meanwhile are handled by their own calls; the send
      // below drops whatever they leave in the buffer.
      if (!Delay(kEchoOffDelayMs)) return false;
      const QByteArray echoOff = TextToBytes(wire::kEchoOff);
      // The restarted module is out of upload mode: its echo-off cannot land
      // in picture data, and it goes first, before the commands held back.
      // The picture bytes that reached the module after it started are a
      // command line to it, and one that met an "AT" in the picture is open
      // still: a line end first closes it, or the echo-off would only add
      // to it.
      if (cut) {
        WriteCommand(JoinBytes({wire::kLineEnd, echoOff}), true, false);
      } else {
        SendToModule(echoOff, true);
      }
      return true;
    }

    case ReplyAction::BareOk:
      LogReply(row.label());
      ClearReceiveBuffer();
      if (state_.uploadStartPending) {
        // The upload start wins: a pending rate switch waits for a later OK.
        SetUploadStartPending(false);
        if (streamPicture_) streamPicture_();
        return !Closing();
      }
      if (state_.baud9600Pending || state_.baud115200Pending) CompleteBaudSwitch();
      return true;

    case ReplyAction::Report:
      if (row.confirmsPicture) SetPictureUploaded(true);
      if (row.enablesActionButtons) SetActionButtonsDisabled(false);
      LogReply(row.label());
      if (row.yieldsToRestartNotice && restartNoticeStands_) {
        restartNoticeStands_ = false;
      } else if (row.status) {
        SetStatus(row.status());
      }
      // As with the bare OK, an upload start goes first: a rate switch
      // waits for an answer of its own.
      if (row.refusesUploadStart && state_.uploadStartPending) {
        RefuseUploadStart();
      } else if (row.refusesRateSwitch && (state_.baud9600Pending || state_.baud115200Pending)) {
        FailBaudSwitch();
      }
      ClearReceiveBuffer();
      return true;

    case ReplyAction::SimStep:
      SimStep();
      return true;
    case ReplyAction::OperatorStep:
      OperatorStep();
      return true;
    case ReplyAction::SignalStep:
      SignalStep();
      return true;
  }
  return true;
}

}  // namespace zel
