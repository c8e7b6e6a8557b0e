#include "link/command_channel.h"

#include "link/conversation_recorder.h"
#include "link/dialogue_presenter.h"
#include "link/text_ops.h"
#include "link/texts.h"

#include <utility>

namespace zel {

namespace {

constexpr int kQuietReportMs = 1000;

}  // namespace

CommandChannel::CommandChannel(ModulePort& port, DialoguePresenter& presenter, const Waits& waits)
    : port_(port), presenter_(presenter), waits_(waits) {
  quietTimer_.setSingleShot(true);
  QObject::connect(&quietTimer_, &QTimer::timeout, [this] { OnQuietTimer(); });
}

void CommandChannel::SetDispatch(const LinkState& state, ReplyPerformer& performer) {
  state_ = &state;
  performer_ = &performer;
}

bool CommandChannel::SendToModule(const QByteArray& data, bool echo) {
  if (lineHeld_) {
    // Not written now: it goes out, echo and all, when the stream ends.
    heldCommands_.push_back({data, echo});
    return false;
  }
  return WriteCommand(data, echo);
}

bool CommandChannel::WriteCommand(const QByteArray& data, bool echo, bool afterOthers) {
  ClearReceiveBuffer();
  linesSetAside_.NoteCommandSent(data, afterOthers);
  if (echo) {
    presenter_.AppendToMonitor(MonitorEntry::Command,
                               JoinText({texts::PcLabel(), BytesToText(data)}));
  }
  if (Closing()) return false;
  // Recorded before the write: the answer may arrive while it is under way.
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->CommandWritten(data);
  if (events_ && port_.IsOpen()) events_->CommandWritten(data);
  return afterOthers ? port_.SendKeepingInput(data) : port_.Send(data);
}

bool CommandChannel::SendPictureData(const QByteArray& data) {
  if (Closing()) return false;
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->PictureDataWritten(data.size());
  return port_.SendKeepingInput(data);
}

void CommandChannel::HoldLineForStream() {
  lineHeld_ = true;
  streamCut_ = false;
  presenter_.HoldActionButtons();
}

void CommandChannel::ReleaseLineAfterStream() {
  if (!lineHeld_) return;
  lineHeld_ = false;
  streamCut_ = false;
  std::vector<HeldCommand> held = std::exchange(heldCommands_, {});
  presenter_.ReleaseActionButtons();
  if (Closing()) return;  // the module hears nothing more from a closing front end
  // Back to back, with no wait between: the answers of the end command and of
  // each command before are on their way and must not be discarded.
  for (const HeldCommand& command : held) WriteCommand(command.data, command.echo, true);
}

void CommandChannel::ClosePort() {
  ReportUnrecognisedBytes();
  port_.Close();
  portOpen_ = false;
}

void CommandChannel::LogReply(const QByteArray& label) {
  // Without the unrecognised-data display nothing was shown before: the
  // whole buffer.
  presenter_.AppendToMonitor(MonitorEntry::Reply, JoinText({label, buffer_.Unreported()}));
  buffer_.MarkReported();
}

void CommandChannel::ClearReceiveBuffer() {
  ReportUnrecognisedBytes();
  buffer_.Clear();
}

void CommandChannel::ReportUnrecognisedBytes() {
  if (Closing() || buffer_.Unreported().isEmpty() || !presenter_.ShowsUnrecognisedBytes()) return;
  const QByteArray bytes = buffer_.Unreported().toByteArray();
  buffer_.MarkReported();
  presenter_.ShowUnrecognisedBytes(bytes);
}

void CommandChannel::NoteByteForQuietReport() {
  if (!presenter_.ShowsUnrecognisedBytes()) return;
  sinceLastByte_.start();
  // One timer for a burst: it is moved on when it fires, not per byte.
  if (!quietTimer_.isActive()) quietTimer_.start(kQuietReportMs);
}

void CommandChannel::OnQuietTimer() {
  const qint64 quiet = sinceLastByte_.isValid() ? sinceLastByte_.elapsed() : kQuietReportMs;
  if (quiet < kQuietReportMs) {
    quietTimer_.start(static_cast<int>(kQuietReportMs - quiet));
    return;
  }
  ReportUnrecognisedBytes();
}

}  // namespace zel
