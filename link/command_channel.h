#pragma once
// The command channel: what goes to the module and what comes back. It
// writes commands (holding them back while a picture streams), keeps the
// receive buffer, sets aside the lines the module says on its own, tells
// where an answer ends, and tests the reply table after every byte. What a
// matching row does is its performer's (the dialogue's); the connection test
// and the rate switch are clients that write through it.

#include "link/dialogue_events.h"
#include "link/lines_set_aside.h"
#include "link/module_port.h"
#include "link/panel.h"
#include "link/receive_buffer.h"
#include "link/waits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace zel {

class ConversationRecorder;
class DialoguePresenter;
struct LinkState;
struct ReplyRow;

// Carries out a matching row of the reply table. False when the front end
// began closing meanwhile: the channel then stops testing rows.
class ReplyPerformer {
 public:
  virtual bool PerformReplyRow(const ReplyRow& row) = 0;

 protected:
  ~ReplyPerformer() = default;
};

class CommandChannel {
 public:
  CommandChannel(ModulePort& port, DialoguePresenter& presenter, const Waits& waits);
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  // Where the rows are tested and carried out; set once, as the dialogue is
  // put together.
  void SetDispatch(const LinkState& state, ReplyPerformer& performer);
  void SetEvents(DialogueEvents* events) { events_ = events; }
  DialogueEvents* Events() const { return events_; }
  void SetRecorder(ConversationRecorder* recorder) { recorder_ = recorder; }

  const ReceiveBuffer& Buffer() const { return buffer_; }

  // --- writing ---
  // A command, logged after its label when `echo`. While the line is held it
  // is queued instead and false is returned.
  bool SendToModule(const QByteArray& data, bool echo);
  // Written now, held line or not (the echo-off that answers a restart, the
  // stream's end command). `afterOthers`: the answers of commands written
  // just before are still on their way and must be kept.
  bool WriteCommand(const QByteArray& data, bool echo, bool afterOthers = false);
  // Picture data: no echo, and the buffer is kept, so a reply that
  // straddles a chunk (the banner above all) arrives whole.
  bool SendPictureData(const QByteArray& data);

  // --- the picture stream's hold on the line ---
  void HoldLineForStream();
  // The queued commands go out now, back to back, each keeping the answers
  // of those before it.
  void ReleaseLineAfterStream();
  bool LineHeld() const { return lineHeld_; }
  // The module restarted while the line was held: the stream stops at once.
  void MarkStreamCut() { streamCut_ = true; }
  bool StreamCut() const { return streamCut_; }

  // --- the port ---
  // Closes the port; what the module said that no row logged is shown first.
  void ClosePort();
  void NotePortOpened() { portOpen_ = true; }
  bool PortOpen() const { return portOpen_; }

  // --- the receive buffer ---
  // Logs the buffer, less what was shown already, after `label`.
  void LogReply(const QByteArray& label);
  void ClearReceiveBuffer();
  // While the panel shows them, the bytes no reply row has logged go to it
  // when the buffer is emptied, when the port closes and after a second
  // without a byte.
  void ReportUnrecognisedBytes();
  void ReleaseBuffer() { buffer_.Release(); }
  void StopQuietReport() { quietTimer_.stop(); }

  // --- receiving ---
  void OnModuleByte(uint8_t received);

 private:
  // The last byte ended a line: an unsolicited code or the echo of the
  // command last sent is logged and taken out of the buffer. False when the
  // front end began closing meanwhile.
  bool SetAsideCompletedLine();
  void NoteByteForQuietReport();
  void OnQuietTimer();
  bool Closing() const { return waits_.Closing(); }

  ModulePort& port_;
  DialoguePresenter& presenter_;
  const Waits& waits_;
  const LinkState* state_ = nullptr;
  ReplyPerformer* performer_ = nullptr;
  DialogueEvents* events_ = nullptr;
  ConversationRecorder* recorder_ = nullptr;
  ReceiveBuffer buffer_;
  LinesSetAside linesSetAside_;
  struct HeldCommand {
    QByteArray data;
    bool echo;
  };
  std::vector<HeldCommand> heldCommands_;  // fell due while the line was held, in order
  bool lineHeld_ = false;
  bool streamCut_ = false;
  // From a successful open to the next ClosePort. A port the device dropped
  // counts as open until its loss has been handled.
  bool portOpen_ = false;
  QTimer quietTimer_;
  QElapsedTimer sinceLastByte_;
};

}  // namespace zel
