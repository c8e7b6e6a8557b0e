#pragma once
// The AT channel: what goes to the module and what comes back, as oFono's
// gatchat and ModemManager's AT port keep it. Bytes become complete lines,
// each looked at once, when it ends. A command is written with what answers
// it (AtCommand) and stays pending until one of its final results comes;
// its lines, and only they, go to its handler. Every other complete line is
// a notice: logged, and handed on by its kind. The start-up banner means a
// restart, and goes to the restart handler. For a picture the channel writes
// raw data as the port takes it, and the commands asked for meanwhile wait
// in the queue. Everything runs on the front end's event thread, and nothing
// here waits: a pause is a timer.

#include "link/at_command.h"
#include "link/dialogue_events.h"
#include "link/module_port.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zel {

class ConversationRecorder;
class DialoguePresenter;

class AtChannel {
 public:
  AtChannel(ModulePort& port, DialoguePresenter& presenter);
  AtChannel(const AtChannel&) = delete;
  AtChannel& operator=(const AtChannel&) = delete;

  void SetEvents(DialogueEvents* events) { events_ = events; }
  DialogueEvents* Events() const { return events_; }
  void SetRecorder(ConversationRecorder* recorder) { recorder_ = recorder; }
  // Hears the banner's line (its framing before it included).
  void SetRestartHandler(std::function<void(const QByteArray&)> handler) {
    onRestart_ = std::move(handler);
  }
  // How long a command may wait for its final result, in ms (0: for ever).
  // The window sets none: the operator is the judge. A command that runs out
  // of time is dropped and named to the listener.
  void SetTimeoutPolicy(std::function<int(const QByteArray& command)> policy) {
    timeoutPolicy_ = std::move(policy);
  }

  // Written now, or, while raw data holds the line, once it is over.
  // `evenWhileHeld`: written now all the same (the echo-off after a restart).
  void Send(AtCommand command, bool evenWhileHeld = false);
  // Commands written and not yet answered.
  qsizetype PendingCount() const { return static_cast<qsizetype>(pending_.size()); }

  // --- raw data (the picture) ---
  // From now on commands wait in the queue, and the action buttons are held.
  void HoldForRawData();
  // `done` hears, on a later turn of the event loop, whether the bytes went
  // out; false when the port was closed, the write failed, or the module
  // restarted meanwhile (RawDataCut()).
  void WriteRawData(const QByteArray& data, std::function<void(bool)> done);
  // The module restarted while the line was held: it left upload mode.
  bool RawDataCut() const { return rawCut_; }
  bool Held() const { return held_; }
  // `first` goes out now, then the queued commands, back to back.
  void ReleaseAfterRawData(std::optional<AtCommand> first);

  // --- the port ---
  // What the module said that is no line is shown first; every pending and
  // queued command is dropped: a new line starts a new conversation.
  void ClosePort();
  void NotePortOpened() { portOpen_ = true; }
  bool PortOpen() const { return portOpen_; }

  // --- receiving ---
  void OnModuleByte(uint8_t received);
  // While the panel shows them, the bytes that are no complete line go to it
  // when a command is written, when the port closes and after a second
  // without a byte.
  void ReportUnrecognisedBytes();

  // The front end is going away: nothing more is written or shown.
  void BeginShutdown();
  bool Closing() const { return closing_; }
  // Frees the buffers (the exit hook).
  void Release();

 private:
  struct Awaiting {
    AtCommand command;
    QByteArray answer = {};
    bool begun = false;     // an information or interim line has come
    bool echoSeen = false;  // its echo has come
    qint64 deadlineMs = -1;
    // The bytes delivered, when it was written, counting those the port
    // had received and not yet delivered: no line they end answers it.
    qint64 heardAfter = 0;
    // Written before the module restarted. It may have crossed the banner on
    // the line and reached the module that is up again, which then echoes it
    // first: only that echo keeps it.
    bool beforeRestart = false;
  };
  using PendingList = std::deque<Awaiting>;

  void Write(AtCommand command);
  // Whether the line that ends now began after `p` was written.
  bool Hears(const Awaiting& p) const { return lineBegan_ > p.heardAfter; }
  void OnLineEnded();
  // The claims, tried in this order; each true when it took the line.
  bool TakeEcho(QByteArrayView line, const QByteArray& frame);
  bool TakeOutcome(QByteArrayView line, const QByteArray& frame);
  bool TakeFinal(QByteArrayView line, const QByteArray& frame);
  bool TakeInformation(QByteArrayView line, const QByteArray& frame, bool anyLine);
  // The module restarted, as the line just ended says: of the commands
  // written before that line, those it had said nothing of wait for their
  // echo, the others are dropped; those it had not been given are dropped.
  void NoteRestart();
  // The first line after a restart: the one command written before it that
  // this line echoes stays; the others were lost with the restart.
  void SettleCommandsBeforeRestart(QByteArrayView line);
  void Finish(const PendingList::iterator& it, AnswerEnd end, QByteArrayView line,
              const QByteArray& frame);
  void LogNotice(QByteArrayView kind, const QByteArray& frame);
  // The bytes of the line just ended, its framing before it included, less
  // what was shown as unrecognised.
  QByteArray TakeFrame();
  void DropPartialLine();
  // A command went out when `write` bytes had been delivered.
  void LineMeetsWrite(qint64 write);
  // Shows the part of the line said before the write it was kept across as
  // unrecognised; the rest is a line of its own.
  void CutAtWrite();
  void ArmTimer();
  void OnTimer();
  void NoteByteForQuietReport();

  ModulePort& port_;
  DialoguePresenter& presenter_;
  DialogueEvents* events_ = nullptr;
  ConversationRecorder* recorder_ = nullptr;
  std::function<void(const QByteArray&)> onRestart_;
  std::function<int(const QByteArray&)> timeoutPolicy_;

  QByteArray received_;             // since the last complete line that was not blank
  qsizetype lineStart_ = 0;         // where the line being received begins in received_
  qsizetype shown_ = 0;             // bytes of received_ shown as unrecognised
  qint64 delivered_ = 0;            // bytes the port has delivered, ever
  qint64 lineBegan_ = 0;            // bytes delivered up to the first of the line being received
  std::deque<qint64> writesAhead_;  // writes the delivered bytes have not reached yet
  qsizetype cutAt_ = -1;            // where in received_ a write met the line under way (-1: none)
  qint64 cutWrite_ = 0;             // the bytes delivered at that write
  PendingList pending_;             // written, oldest first
  std::deque<AtCommand> queue_;     // asked for while the line was held
  bool held_ = false;
  bool rawCut_ = false;
  bool portOpen_ = false;
  bool closing_ = false;
  QTimer timer_;  // the earliest deadline, and the quiet report
  QElapsedTimer clock_;
  qint64 quietReportAtMs_ = -1;
  // Raw-data completions come on a later turn of the loop: they must not
  // reach a channel that is gone.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace zel
