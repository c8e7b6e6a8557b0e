#pragma once
// The module of a conversation record, played again (--replay): it waits for
// each step of the host the record holds and then sends what the module sent
// after it, paced as it was recorded (scaled by --speed). When the host does
// something else than the record has next, it says so, naming both, on
// standard error and as an event line, and from then on answers nothing, or
// ERROR to every command (--on-divergence error). The simulator behind it
// deals with the pty, the host's opens and closes, and the clock.

#include "tools/modsim/module_line.h"
#include "tools/modsim/replay_script.h"
#include "tools/modsim/sim_options.h"

#include <QByteArray>
#include <deque>

namespace zel::modsim {

class ReplaySession {
 public:
  ReplaySession(ReplayScript script, const SimOptions& options, ModuleLine& line);

  // A host holds the line; it may not have made it raw yet.
  void HostOpened();
  // The host's line is raw: what the module said on the open may go.
  void LineReady(qint64 nowUs);
  // The host is gone: what was still to be sent is dropped.
  void HostClosed();
  void Receive(QByteArrayView bytes, qint64 nowUs);

  // When OnTime wants to run next; -1 when nothing is due.
  qint64 NextDeadlineUs() const { return pending_.empty() ? -1 : pending_.front().dueUs; }
  void OnTime(qint64 nowUs);

 private:
  struct Due {
    QByteArray bytes;
    qint64 dueUs;
  };

  // Each returns how many of `bytes` it took for the step.
  qsizetype TakeCommand(const ReplayStep& step, QByteArrayView bytes, qint64 nowUs);
  qsizetype TakePictureTail(const ReplayStep& step, QByteArrayView bytes, qint64 nowUs);
  qsizetype TakePicture(const ReplayStep& step, QByteArrayView bytes, qint64 nowUs);
  // The step is done: what the module sent after it is scheduled.
  void CompleteStep(qint64 nowUs, qint64 notBeforeUs = 0);
  void SendDue(qint64 nowUs);
  // Once every step is taken and every word sent: "replay-done", after the
  // event of the last step.
  void SayIfPlayedOut();
  qint64 Scaled(qint64 ms) const;

  // What the record has at step `index`, for people.
  QByteArray RecordHas(qsizetype index) const;
  int LineOf(qsizetype index) const;
  // The host did `hostDid` where the record has step next_: said on standard
  // error and as an event; `hostBytes` (what it sent, if anything) are the
  // first to be answered with ERROR when that is asked for.
  void Diverge(QByteArrayView hostDid, QByteArrayView hostBytes = {});
  void AnswerAfterDivergence(QByteArrayView bytes);

  const ReplayScript script_;
  const SimOptions& options_;
  ModuleLine& line_;

  qsizetype next_ = 0;  // the step the host is to take next
  bool awaitingLine_ =
      false;               // the host opened where the record has an open; its line is not raw yet
  qsizetype matched_ = 0;  // Command: bytes of it the host has sent
  qint64 taken_ = 0;       // Picture: bytes of it the host has sent; tail: bytes before the command
  QByteArray window_;      // the last bytes the host sent in a picture or its tail
  std::deque<Due> pending_;  // the module's words still to send, in order
  bool diverged_ = false;
  bool doneSaid_ = false;
};

}  // namespace zel::modsim
