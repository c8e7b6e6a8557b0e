#include "link/module_dialogue.h"

#include "link/conversation_recorder.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

#include <QElapsedTimer>
#include <QTimer>

#include <utility>

namespace zel {

namespace {

constexpr int kQuietReportMs = 1000;

}  // namespace

ModuleDialogue::ModuleDialogue(Panel& panel, ModulePort& port) : panel_(panel), port_(port) {
  state_.uploadStartCommand = wire::kUploadStartWord.toByteArray();
  state_.uploadEndCommand = wire::kUploadEndWord.toByteArray();
  state_.mmsSendCommand = wire::kMmsSendWord.toByteArray();
  quietTimer_.setSingleShot(true);
  QObject::connect(&quietTimer_, &QTimer::timeout, [this] { OnQuietTimer(); });
}

bool ModuleDialogue::SendToModule(const QByteArray& data, bool echo) {
  if (lineHeld_) {
    // Not written now: it goes out, echo and all, when the stream ends.
    heldCommands_.push_back({data, echo});
    return false;
  }
  return WriteCommand(data, echo, false);
}

bool ModuleDialogue::WriteCommand(const QByteArray& data, bool echo, bool keepInput) {
  ClearReceiveBuffer();
  linesSetAside_.NoteCommandSent(data, keepInput);
  if (echo) AppendToMonitor(MonitorEntry::Command, JoinText({texts::PcLabel(), BytesToText(data)}));
  if (Closing()) return false;
  // Recorded before the write: the answer may arrive while it is under way.
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->CommandWritten(data);
  if (events_ && port_.IsOpen()) events_->CommandWritten(data);
  return keepInput ? port_.SendKeepingInput(data) : port_.Send(data);
}

bool ModuleDialogue::SendPictureData(const QByteArray& data) {
  if (Closing()) return false;
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->PictureDataWritten(data.size());
  return port_.SendKeepingInput(data);
}

bool ModuleDialogue::SendStreamEndCommand(const QByteArray& command) {
  return WriteCommand(command, true, false);
}

void ModuleDialogue::LogReply(const QByteArray& label) {
  // Without the unrecognised-data display nothing was shown before: the
  // whole buffer.
  AppendToMonitor(MonitorEntry::Reply, JoinText({label, state_.receiveBuffer.Unreported()}));
  state_.receiveBuffer.MarkReported();
}

void ModuleDialogue::ClearReceiveBuffer() {
  ReportUnrecognisedBytes();
  state_.receiveBuffer.Clear();
}

void ModuleDialogue::ReportUnrecognisedBytes() {
  ReceiveBuffer& buffer = state_.receiveBuffer;
  if (Closing() || buffer.Unreported().isEmpty() || !panel_.ShowsUnrecognisedBytes()) return;
  const QByteArray bytes = buffer.Unreported().toByteArray();
  buffer.MarkReported();
  panel_.ShowUnrecognisedBytes(bytes);
}

void ModuleDialogue::NoteByteForQuietReport() {
  if (!panel_.ShowsUnrecognisedBytes()) return;
  sinceLastByte_.start();
  // One timer for a burst: it is moved on when it fires, not per byte.
  if (!quietTimer_.isActive()) quietTimer_.start(kQuietReportMs);
}

void ModuleDialogue::OnQuietTimer() {
  const qint64 quiet = sinceLastByte_.isValid() ? sinceLastByte_.elapsed() : kQuietReportMs;
  if (quiet < kQuietReportMs) {
    quietTimer_.start(static_cast<int>(kQuietReportMs - quiet));
    return;
  }
  ReportUnrecognisedBytes();
}

// Once the window is closing its controls may already be gone: the
// reporting operations then do nothing, so a handler that resumes after a
// wait cannot reach them.

void ModuleDialogue::SetStatus(const QByteArray& text) {
  restartNoticeStands_ = false;
  if (Closing()) return;
  panel_.SetStatusCaption(text);
}

void ModuleDialogue::SetActionButtonsDisabled(bool disabled) {
  actionButtonsDisabled_ = disabled;
  if (Closing()) return;
  ShowActionButtonsDisabled(disabled || lineHeld_);
}

void ModuleDialogue::ShowActionButtonsDisabled(bool disabled) {
  for (ActionButton b :
       {ActionButton::Send, ActionButton::Upload, ActionButton::Test, ActionButton::TempBaud}) {
    panel_.SetActionButtonDisabled(b, disabled);
  }
}

void ModuleDialogue::HoldLineForStream() {
  lineHeld_ = true;
  streamCut_ = false;
  // A closing window may already have lost its controls.
  if (!Closing()) ShowActionButtonsDisabled(true);
}

void ModuleDialogue::ReleaseLineAfterStream() {
  if (!lineHeld_) return;
  lineHeld_ = false;
  streamCut_ = false;
  std::vector<HeldCommand> held = std::exchange(heldCommands_, {});
  if (Closing()) return;  // the module hears nothing more from a closing window
  ShowActionButtonsDisabled(actionButtonsDisabled_);
  // Back to back, with no wait between: the answers of the end command and of
  // each command before are on their way and must not be discarded.
  for (const HeldCommand& command : held) WriteCommand(command.data, command.echo, true);
}

void ModuleDialogue::CutStreamForRestart() {
  streamCut_ = true;
  SetPictureUploaded(false);
  SetStatus(texts::StatusUploadCutByRestart());
  restartNoticeStands_ = true;
}

void ModuleDialogue::AppendToMonitor(MonitorEntry kind, const QByteArray& text) {
  if (Closing()) return;
  panel_.AppendToMonitor(kind, text);
}

void ModuleDialogue::ClosePort() {
  // What the module said that no reply row logged is shown before the line goes.
  ReportUnrecognisedBytes();
  port_.Close();
  portOpen_ = false;
  SetActionButtonsDisabled(true);
  panel_.SetPortBoxEnabled(true);
  panel_.SetRateBoxEnabled(true);
  panel_.SetToggleCaption(texts::CaptionOpen());
}

void ModuleDialogue::EnterPortOpenState() {
  portOpen_ = true;
  panel_.SetToggleCaption(texts::CaptionClose());
}

void ModuleDialogue::ReleaseLinkState() {
  if (released_) return;
  released_ = true;
  state_.uploadStartCommand = QByteArray();
  state_.receiveBuffer.Release();
  state_.mmsSendCommand = QByteArray();
  state_.uploadEndCommand = QByteArray();
}

void ModuleDialogue::BeginShutdown() {
  waits_.BeginShutdown();
  quietTimer_.stop();
}

}  // namespace zel
