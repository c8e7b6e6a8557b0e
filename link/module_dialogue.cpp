#include "link/module_dialogue.h"

#include "link/conversation_recorder.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace zel {

namespace {

constexpr int kQuietReportMs = 1000;

}  // namespace

ModuleDialogue::ModuleDialogue(Panel& panel, ModulePort& port) : panel_(panel), port_(port) {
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
  if (echo) AppendToMonitor(JoinText({texts::PcLabel(), BytesToText(data)}));
  if (closing_) return false;
  // Recorded before the write: the answer may arrive while it is under way.
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->CommandWritten(data);
  if (events_ && port_.IsOpen()) events_->CommandWritten(data);
  return keepInput ? port_.SendKeepingInput(data) : port_.Send(data);
}

bool ModuleDialogue::SendPictureData(const QByteArray& data) {
  if (closing_) return false;
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->PictureDataWritten(data.size());
  return port_.SendKeepingInput(data);
}

bool ModuleDialogue::SendStreamEndCommand(const QByteArray& command) {
  return WriteCommand(command, true, false);
}

void ModuleDialogue::LogReply(const QByteArray& label) {
  // Without the unrecognised-data display nothing was shown before: the
  // whole buffer.
  AppendToMonitor(JoinText({label, state_.receiveBuffer.Unreported()}));
  state_.receiveBuffer.MarkReported();
}

void ModuleDialogue::ClearReceiveBuffer() {
  ReportUnrecognisedBytes();
  state_.receiveBuffer.Clear();
}

void ModuleDialogue::ReportUnrecognisedBytes() {
  ReceiveBuffer& buffer = state_.receiveBuffer;
  if (closing_ || buffer.Unreported().isEmpty() || !panel_.ShowsUnrecognisedBytes()) return;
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
  if (closing_) return;
  panel_.SetStatusCaption(text);
}

void ModuleDialogue::SetActionButtonsDisabled(bool disabled) {
  actionButtonsDisabled_ = disabled;
  if (closing_) return;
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
  if (!closing_) ShowActionButtonsDisabled(true);
}

void ModuleDialogue::ReleaseLineAfterStream() {
  if (!lineHeld_) return;
  lineHeld_ = false;
  streamCut_ = false;
  std::vector<HeldCommand> held = std::exchange(heldCommands_, {});
  if (closing_) return;  // the module hears nothing more from a closing window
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

void ModuleDialogue::AppendToMonitor(const QByteArray& text) {
  if (closing_) return;
  panel_.AppendToMonitor(text);
}

void ModuleDialogue::ClosePort() {
  // What the module said that no reply row logged is shown before the line goes.
  ReportUnrecognisedBytes();
  port_.Close();
  SetActionButtonsDisabled(true);
  panel_.SetPortBoxEnabled(true);
  panel_.SetRateBoxEnabled(true);
  panel_.SetToggleCaption(texts::CaptionOpen());
}

void ModuleDialogue::InitCommandWords() {
  state_.uploadStartCommand = wire::kUploadStartWord.toByteArray();
  state_.uploadEndCommand = wire::kUploadEndWord.toByteArray();
  state_.mmsSendCommand = wire::kMmsSendWord.toByteArray();
}

void ModuleDialogue::ReleaseLinkState() {
  if (released_) return;
  released_ = true;
  state_.uploadStartCommand = QByteArray();
  state_.receiveBuffer.Release();
  state_.mmsSendCommand = QByteArray();
  state_.uploadEndCommand = QByteArray();
}

bool ModuleDialogue::Delay(int ms) {
  if (waitObserver_) waitObserver_(ms);
  if (closing_) return false;
  if (ms <= 0) return true;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  waits_.push_back(&loop);
  bool quitting = false;
  // Waits until the clock has passed entry + ms, sleeping in the event loop.
  // A nested wait that ends later holds this one up; the clock decides.
  while (!closing_ && clock.elapsed() <= ms) {
    timer.start(static_cast<int>(ms - clock.elapsed() + 1));
    // A negative result means the application is quitting: loops no longer run.
    if (loop.exec() < 0) {
      quitting = true;
      break;
    }
  }
  waits_.erase(std::find(waits_.begin(), waits_.end(), &loop));
  return !closing_ && !quitting;
}

void ModuleDialogue::BeginShutdown() {
  closing_ = true;
  quietTimer_.stop();
  for (QEventLoop* wait : waits_) wait->quit();
}

bool ModuleDialogue::ProcessEvents() {
  if (closing_) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !closing_;
}

}  // namespace zel
