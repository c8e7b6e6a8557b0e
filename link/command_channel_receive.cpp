// The handler of every received byte: the buffer grows by the byte; where a
// line ends, a line the module said on its own (or its echo) is set aside;
// then the reply table is tested row by row.

#include "link/command_channel.h"
#include "link/dialogue_presenter.h"
#include "link/final_result.h"
#include "link/link_state.h"
#include "link/reply_table.h"
#include "link/text_ops.h"
#include "link/texts.h"

#include <algorithm>

namespace zel {

void CommandChannel::OnModuleByte(uint8_t received) {
  // A byte that reaches a closing front end belongs to no conversation any more.
  if (Closing()) return;
  if (events_) events_->ByteReceived(received);
  // The byte joins the buffer as its one-byte text: the byte 0 makes the
  // empty text (CharFromCode) and leaves the buffer as it was; the rows are
  // tested all the same. Appended directly, without a text per byte.
  const bool lineEnded = received != 0 && buffer_.Append(static_cast<char>(received));
  NoteByteForQuietReport();
  // A final result line ends whatever answer the buffer holds; it is never
  // one to set aside.
  const FinalResult result = lineEnded ? FinalResultOf(buffer_.CompletedLine()) : FinalResult::None;
  // Whole lines only, and only where one ends: a notice or an echo is gone
  // before the rows see the buffer.
  if (lineEnded && !SetAsideCompletedLine()) return;
  if (events_ && result != FinalResult::None) {
    events_->AnswerEnded(result == FinalResult::Ok ? ModuleReply::Ok : ModuleReply::Error,
                         buffer_.Bytes());
    if (Closing()) return;
  }

  // Every row is tested once, on the buffer and flags as the rows before it
  // (and any handler nested in their waits) left them.
  for (const ReplyRow& row : ReplyTable()) {
    if (!RowHolds(row, *state_)) continue;
    if (events_) events_->ReplyMatched(row.reply, buffer_.Bytes());
    if (!performer_->PerformReplyRow(row)) return;
  }
}

bool CommandChannel::SetAsideCompletedLine() {
  const AsideLine kind = linesSetAside_.Sort(buffer_);
  if (kind == AsideLine::None) return true;
  const qsizetype from = buffer_.CompletedLineFrameStart();
  const QByteArray bytes = buffer_.Bytes().sliced(from);
  // Logged as a reply is, without what was shown already as unrecognised.
  const qsizetype unshown = std::min(bytes.size(), buffer_.Unreported().size());
  presenter_.AppendToMonitor(MonitorEntry::Notice,
                             JoinText({texts::GprsLabel(), QByteArrayView(bytes).last(unshown)}));
  buffer_.Truncate(from);
  if (events_) events_->LineSetAside(kind, bytes);
  return !Closing();
}

}  // namespace zel
