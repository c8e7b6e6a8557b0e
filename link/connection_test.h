#pragma once
// The connection test: SIM card, network registration, signal quality, as a
// chain of queries on the command channel. It owns the flags that say which
// answer it awaits; the reply table reads them, and its rows hand the
// complete answers to the steps below.

#include "link/dialogue_events.h"

#include <QByteArray>

namespace zel {

class CommandChannel;
class DialoguePresenter;

struct ConnectionTestFlags {
  // Each awaits one answer; nothing times out.
  bool simQueryPending = false;
  bool operatorQueryPending = false;
  bool signalQueryPending = false;
};

class ConnectionTest {
 public:
  ConnectionTest(CommandChannel& channel, DialoguePresenter& presenter)
      : channel_(channel), presenter_(presenter) {}
  ConnectionTest(const ConnectionTest&) = delete;
  ConnectionTest& operator=(const ConnectionTest&) = delete;

  const ConnectionTestFlags& Flags() const { return flags_; }

  // Asks for the SIM card's state; each answer that passes asks the next.
  void Start();
  void SimStep();
  void OperatorStep();
  void SignalStep();

  // The one writer of each flag.
  void SetSimQueryPending(bool pending) { flags_.simQueryPending = pending; }
  void SetOperatorQueryPending(bool pending) { flags_.operatorQueryPending = pending; }
  void SetSignalQueryPending(bool pending) { flags_.signalQueryPending = pending; }

 private:
  void SendQuery(QByteArrayView query);
  // The verdict's line in the monitor, and its name to a listener.
  void GiveVerdict(const QByteArray& line, Verdict verdict);

  CommandChannel& channel_;
  DialoguePresenter& presenter_;
  ConnectionTestFlags flags_;
};

}  // namespace zel
