#pragma once
// The conversation with the module, put together from its parts: the
// command channel (writes, the held commands, the receive buffer, dispatch),
// the connection test and the rate switch (clients of the channel, each with
// its own steps and flags), and the presenter that draws what they decide.
// The dialogue itself owns the upload's flags and command words and carries
// out the reply rows that are not a client's. Everything runs on the front
// end's event thread; no locks.

#include "link/command_channel.h"
#include "link/connection_test.h"
#include "link/dialogue_events.h"
#include "link/dialogue_presenter.h"
#include "link/link_state.h"
#include "link/module_port.h"
#include "link/panel.h"
#include "link/rate_switch.h"
#include "link/waits.h"

#include <QByteArray>
#include <functional>

namespace zel {

class ConversationRecorder;

class ModuleDialogue final : private ReplyPerformer {
 public:
  ModuleDialogue(Panel& panel, ModulePort& port);
  ModuleDialogue(const ModuleDialogue&) = delete;
  ModuleDialogue& operator=(const ModuleDialogue&) = delete;

  // The record as it stands, read through its owners.
  const LinkState& State() const { return state_; }
  const QByteArray& UploadStartCommand() const { return upload_.startCommand; }
  const QByteArray& UploadEndCommand() const { return upload_.endCommand; }
  const QByteArray& MmsSendCommand() const { return upload_.mmsSendCommand; }
  bool PictureUploaded() const { return upload_.pictureUploaded; }

  ConnectionTest& Test() { return test_; }
  RateSwitch& Rate() { return rate_; }
  const RateSwitch& Rate() const { return rate_; }

  // The one writer of each of the upload's flags.
  void SetUploadStartPending(bool pending) { upload_.startPending = pending; }
  void SetPictureUploaded(bool uploaded) { upload_.pictureUploaded = uploaded; }

  // A front end that wants outcomes by name listens here (none: the window).
  void SetEvents(DialogueEvents* events) { channel_.SetEvents(events); }
  DialogueEvents* Events() const { return channel_.Events(); }
  // Keeps what goes to the module in a conversation record (nullptr: none):
  // each command as written, and of the picture data only its count.
  void SetRecorder(ConversationRecorder* recorder) { channel_.SetRecorder(recorder); }

  // --- the channel, as the upload, the send and the toggle use it ---
  bool SendToModule(const QByteArray& data, bool echo) { return channel_.SendToModule(data, echo); }
  void ClearReceiveBuffer() { channel_.ClearReceiveBuffer(); }
  void ReportUnrecognisedBytes() { channel_.ReportUnrecognisedBytes(); }
  void OnModuleByte(uint8_t received) { channel_.OnModuleByte(received); }

  // --- what the window shows ---
  void SetStatus(const QByteArray& text) { presenter_.SetStatus(text); }
  void SetActionButtonsDisabled(bool disabled) { presenter_.SetActionButtonsDisabled(disabled); }
  void AppendToMonitor(MonitorEntry kind, const QByteArray& text) {
    presenter_.AppendToMonitor(kind, text);
  }

  // The one way into the port-closed state: the port is closed, the action
  // buttons disabled, both combo boxes enabled and the open/close button
  // offers to open. The status line is the caller's: each cause says its own.
  void ClosePort();
  // The port opened: the open/close button offers to close it.
  void EnterPortOpenState();
  // Whether the operator has the port open: from a successful open to the
  // next ClosePort. A port the device dropped counts as open until its loss
  // has been handled; the open/close button is drawn from this.
  bool PortOpen() const { return channel_.PortOpen(); }

  // The exit hook: frees the record's texts and buffers; runs once.
  void ReleaseLinkState();
  bool Released() const { return released_; }

  // --- waits (link/waits.h) ---
  // Both dispatch the front end's events, so any handler may run nested
  // inside them. They return false once the front end is closing: the
  // caller must then end without touching controls or writing to the module.
  bool Delay(int ms) { return waits_.Delay(ms); }
  bool ProcessEvents() { return waits_.ProcessEvents(); }
  void SetWaitObserver(std::function<void(int ms)> observer) {
    waits_.SetObserver(std::move(observer));
  }
  // The front end is going away: every wait, including one under way,
  // returns at once from now on, and the controls are no longer touched.
  void BeginShutdown();
  bool Closing() const { return waits_.Closing(); }
  // A Delay is under way: a handler of the dialogue waits to go on (the
  // banner's row, say, still has its echo-off to send).
  bool Waiting() const { return waits_.Waiting(); }

  // --- the picture stream's hold on the line ---
  // While a picture streams, its chunks and its end command are the only
  // bytes that may reach the module: a command written between two chunks (a
  // connection-test step whose answer came meanwhile, say) would land in the
  // middle of the picture data. While the line is held SendToModule queues
  // each command instead, and the end of the stream sends them, with their
  // echo, in the order they fell due, right after the end command. The action
  // buttons stay disabled meanwhile; SetActionButtonsDisabled still records
  // what they should show, and that is shown again when the hold ends.
  void HoldLineForStream() { channel_.HoldLineForStream(); }
  // The stream is over, however it ended.
  void ReleaseLineAfterStream() { channel_.ReleaseLineAfterStream(); }
  bool LineHeldForStream() const { return channel_.LineHeld(); }
  // The module's start-up banner came while the line was held: the module
  // restarted, left upload mode and lost the picture. The stream must stop
  // at once, without another byte and without its end command.
  bool StreamCutByRestart() const { return channel_.StreamCut(); }
  bool SendPictureData(const QByteArray& data) { return channel_.SendPictureData(data); }
  bool SendStreamEndCommand(const QByteArray& command) {
    return channel_.WriteCommand(command, true);
  }

  // Row 3, case A runs the picture stream, which lives with the picture
  // upload; it is attached here when the station is put together.
  void SetPictureStreamer(std::function<void()> streamer) { streamPicture_ = std::move(streamer); }
  // The module refused the upload start: the chosen picture is closed.
  void SetPictureCloser(std::function<void()> closer) { closePicture_ = std::move(closer); }

 private:
  // The reply rows (reply_actions.cpp).
  bool PerformReplyRow(const ReplyRow& row) override;
  bool PerformBanner(const ReplyRow& row);
  bool PerformBareOk(const ReplyRow& row);
  void PerformReport(const ReplyRow& row);
  // A banner during a stream: the stream is marked cut, the module's picture
  // counts as lost and the status line says why the upload stopped.
  void CutStreamForRestart();
  // An ERROR or a file-system error answered the upload start: the picture
  // will not be streamed.
  void RefuseUploadStart();

  struct UploadRecord {
    bool startPending = false;
    bool pictureUploaded = false;
    QByteArray startCommand;
    QByteArray endCommand;
    QByteArray mmsSendCommand;
  };

  Waits waits_;
  DialoguePresenter presenter_;
  CommandChannel channel_;
  ConnectionTest test_;
  RateSwitch rate_;
  UploadRecord upload_;
  const LinkState state_;
  std::function<void()> streamPicture_;
  std::function<void()> closePicture_;
  bool released_ = false;
};

}  // namespace zel
