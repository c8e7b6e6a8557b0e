#pragma once
// One port's rounds, on the port's thread. Every event of a round passes
// through here on its way to the printer: with --repeat it is numbered with
// its round; a round's result gets the round's time and, with --identify,
// the identity the module gave in that round ("unknown" before it was
// asked). After the last round, with --repeat, the port's summary follows:
// rounds passed and failed, the first failure's reason, the highest code.

#include "cli/identity.h"
#include "cli/job_request.h"
#include "cli/port_event.h"

#include <QElapsedTimer>

namespace zel::cli {

class RoundSummary {
 public:
  RoundSummary(int port, const JobRequest& job, EventSink sink);

  // Starts round `round` (from 1) and its clock.
  void BeginRound(int round);
  // Where the round's job hands its events.
  EventSink RoundSink();
  // Once every round has run: the summary, when the job was repeated.
  void Summarize();

 private:
  void Pass(PortEvent event);
  void Count(const PortEvent& result);

  const int port_;
  const bool repeated_;
  const bool identify_;
  const EventSink sink_;

  int round_ = 0;
  QElapsedTimer clock_;
  ModuleIdentity identity_;  // the round's, from its identity event
  int passed_ = 0;
  int failed_ = 0;
  int highestCode_ = 0;
  int firstFailedRound_ = 0;  // 0 while every round has passed
  int firstFailureCode_ = 0;
  QString firstFailureReason_;
};

}  // namespace zel::cli
