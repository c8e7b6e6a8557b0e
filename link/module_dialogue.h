#pragma once
// The conversation with the module: LinkState, the command channel, the
// reply dispatcher, the connection test and the temporary rate switch.
// Everything runs on the window's event thread; no locks.

#include "link/dialogue_events.h"
#include "link/lines_set_aside.h"
#include "link/link_state.h"
#include "link/module_port.h"
#include "link/panel.h"
#include "link/waits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

namespace zel {

class ConversationRecorder;
struct ReplyRow;

// The two line rates the module can be switched to.
enum class SwitchRate : uint8_t { Bps115200, Bps9600 };

class ModuleDialogue {
 public:
  ModuleDialogue(Panel& panel, ModulePort& port);
  ModuleDialogue(const ModuleDialogue&) = delete;
  ModuleDialogue& operator=(const ModuleDialogue&) = delete;

  // The record as it stands. It changes only through the operations below.
  const LinkState& State() const { return state_; }
  const QByteArray& UploadStartCommand() const { return state_.uploadStartCommand; }
  const QByteArray& UploadEndCommand() const { return state_.uploadEndCommand; }
  const QByteArray& MmsSendCommand() const { return state_.mmsSendCommand; }
  bool PictureUploaded() const { return state_.pictureUploaded; }

  // --- the awaiting flags (link_flags.cpp) ---
  // The one writer of each flag: "who sets uploadStartPending?" is answered
  // by the callers of SetUploadStartPending, and by nothing else.
  void SetUploadStartPending(bool pending);
  void SetPictureUploaded(bool uploaded);
  void SetSimQueryPending(bool pending);
  void SetOperatorQueryPending(bool pending);
  void SetSignalQueryPending(bool pending);
  void SetBaud115200Pending(bool pending);
  void SetBaud9600Pending(bool pending);

  // A front end that wants outcomes by name listens here (none: the window).
  void SetEvents(DialogueEvents* events) { events_ = events; }
  DialogueEvents* Events() const { return events_; }

  // --- command channel and reporting (module_dialogue.cpp) ---
  bool SendToModule(const QByteArray& data, bool echo);
  void LogReply(const QByteArray& label);
  void ClearReceiveBuffer();
  void SetStatus(const QByteArray& text);
  void SetActionButtonsDisabled(bool disabled);
  void AppendToMonitor(MonitorEntry kind, const QByteArray& text);

  // The one way into the port-closed state: the port is closed, the action
  // buttons disabled, both combo boxes enabled and the open/close button
  // offers to open. The status line is the caller's: each cause says its own.
  void ClosePort();
  // The port opened: the open/close button offers to close it.
  void EnterPortOpenState();
  // Whether the operator has the port open: from a successful open to the
  // next ClosePort. A port the device dropped counts as open until its loss
  // has been handled; the open/close button is drawn from this.
  bool PortOpen() const { return portOpen_; }

  // The exit hook: frees the record's texts and buffers; runs once.
  void ReleaseLinkState();
  bool Released() const { return released_; }

  // --- bytes that no reply row logs ---
  // While the panel shows them, the bytes of receiveBuffer that no row has
  // logged go to it when the buffer is emptied (a send, a row's step), when
  // the port closes (ClosePort does this first) and after a second without
  // a byte.
  // A reply row logs only what was not shown this way.
  void ReportUnrecognisedBytes();

  // --- waits (link/waits.h) ---
  // Both dispatch window events, so any handler may run nested inside them.
  // They return false once the window is closing: the caller must then end
  // without touching controls or writing to the module.
  bool Delay(int ms) { return waits_.Delay(ms); }
  bool ProcessEvents() { return waits_.ProcessEvents(); }
  void SetWaitObserver(std::function<void(int ms)> observer) {
    waits_.SetObserver(std::move(observer));
  }
  // Keeps what goes to the module in a conversation record (nullptr: none):
  // each command as written, and of the picture data only its count.
  void SetRecorder(ConversationRecorder* recorder) { recorder_ = recorder; }

  // The window is going away: every wait, including one under way, returns
  // at once from now on, and the controls are no longer touched.
  void BeginShutdown();
  bool Closing() const { return waits_.Closing(); }
  // A Delay is under way: a handler of the dialogue waits to go on (the
  // banner's row, say, still has its echo-off to send).
  bool Waiting() const { return waits_.Waiting(); }

  // --- reply dispatcher (reply_dispatcher.cpp) ---
  void OnModuleByte(uint8_t received);

  // --- connection test (connection_test.cpp) ---
  void StartConnectionTest();
  void SimStep();
  void OperatorStep();
  void SignalStep();

  // --- temporary rate switch (baud_switch.cpp) ---
  // Asks the module for the rate NextSwitchRate() names; the next switch
  // then asks for the other one.
  void SwitchModuleBaudRate();
  SwitchRate NextSwitchRate() const { return nextSwitchRate_; }
  // The rate the next switch asks for; the rate button names it.
  void SetNextSwitchRate(SwitchRate rate);
  void CompleteBaudSwitch();
  // The module refused the switch (ERROR): it keeps its rate, so the flag
  // is cleared and the button offers the same switch again.
  void FailBaudSwitch();

  // --- the picture stream's hold on the line ---
  // While a picture streams, its chunks and its end command are the only
  // bytes that may reach the module: a command written between two chunks (a
  // connection-test step whose answer came meanwhile, say) would land in the
  // middle of the picture data. While the line is held SendToModule queues
  // each command instead, and the end of the stream sends them, with their
  // echo, in the order they fell due, right after the end command. The action
  // buttons stay disabled meanwhile; SetActionButtonsDisabled still records
  // what they should show, and that is shown again when the hold ends.
  void HoldLineForStream();
  // The stream is over, however it ended: the queued commands go out now,
  // one after another, each keeping the answers of those before it.
  void ReleaseLineAfterStream();
  bool LineHeldForStream() const { return lineHeld_; }
  // The module's start-up banner came while the line was held: the module
  // restarted, left upload mode and lost the picture. The stream must stop
  // at once, without another byte and without its end command.
  bool StreamCutByRestart() const { return streamCut_; }
  // The stream's writes, allowed while the line is held: picture data (no
  // echo; the buffer and what the module sent meanwhile are kept, so a reply
  // that straddles a chunk, the banner above all, arrives whole) ...
  bool SendPictureData(const QByteArray& data);
  // ... and the end command, which goes out like any command.
  bool SendStreamEndCommand(const QByteArray& command);

  // Row 3, case A runs the picture stream, which lives with the picture
  // upload; it is attached here when the window is put together.
  void SetPictureStreamer(std::function<void()> streamer) { streamPicture_ = std::move(streamer); }
  // The module refused the upload start: the chosen picture is closed.
  void SetPictureCloser(std::function<void()> closer) { closePicture_ = std::move(closer); }

 private:
  void ShowActionButtonsDisabled(bool disabled);
  // What SendToModule does with a free line.
  bool WriteCommand(const QByteArray& data, bool echo, bool keepInput);
  // Row 1 during a stream: the stream is marked cut, the module's picture
  // counts as lost and the status line says why the upload stopped.
  void CutStreamForRestart();
  // Carries out a matching row of the reply table; false when the window
  // began closing during a wait, so the dispatcher must stop.
  bool PerformReplyRow(const ReplyRow& row);
  // The last byte ended a line: an unsolicited code or the echo of the
  // command last sent is logged and taken out of the buffer. False when the
  // window began closing meanwhile.
  bool SetAsideCompletedLine();
  // An ERROR or a file-system error answered the upload start: the picture
  // will not be streamed.
  void RefuseUploadStart();
  // A byte arrived: the quiet second starts again.
  void NoteByteForQuietReport();
  void OnQuietTimer();

  Panel& panel_;
  ModulePort& port_;
  LinkState state_;
  std::function<void()> streamPicture_;
  std::function<void()> closePicture_;
  LinesSetAside linesSetAside_;
  DialogueEvents* events_ = nullptr;
  ConversationRecorder* recorder_ = nullptr;
  Waits waits_;
  bool released_ = false;
  bool lineHeld_ = false;
  bool streamCut_ = false;
  struct HeldCommand {
    QByteArray data;
    bool echo;
  };
  std::vector<HeldCommand> heldCommands_;  // fell due while the line was held, in order
  // The status line tells of an upload cut short by a restart; the echo-off
  // confirmation that answers the restart leaves it standing.
  bool restartNoticeStands_ = false;
  bool actionButtonsDisabled_ = true;  // as the window starts
  bool portOpen_ = false;
  SwitchRate nextSwitchRate_ = SwitchRate::Bps115200;  // as the window starts
  QTimer quietTimer_;
  QElapsedTimer sinceLastByte_;
};

}  // namespace zel
