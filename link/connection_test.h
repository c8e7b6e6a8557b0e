#pragma once
// The connection test: SIM card, network registration, signal quality, as a
// chain of queries on the AT channel. Each query is sent with its handler;
// an answer that passes sends the next query, and a failure the module
// states ends the test with a line that says so.

#include "link/at_command.h"
#include "link/dialogue_events.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zel {

class AtChannel;
class DialoguePresenter;

class ConnectionTest {
 public:
  ConnectionTest(AtChannel& channel, DialoguePresenter& presenter)
      : channel_(channel), presenter_(presenter) {}
  ConnectionTest(const ConnectionTest&) = delete;
  ConnectionTest& operator=(const ConnectionTest&) = delete;

  // Asks for the SIM card's state; each answer that passes asks the next.
  void Start();

 private:
  using Step = void (ConnectionTest::*)(const QByteArray& answer);
  void Ask(QByteArrayView query, QByteArrayView answerName, ModuleReply reply, Step step);
  void SimStep(const QByteArray& answer);
  void OperatorStep(const QByteArray& answer);
  void SignalStep(const QByteArray& answer);
  // The verdict's line in the monitor, and its name to a listener.
  void GiveVerdict(const QByteArray& line, Verdict verdict);

  AtChannel& channel_;
  DialoguePresenter& presenter_;
};

}  // namespace zel
