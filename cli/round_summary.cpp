/*
 * Stands between a port's job and the printer's sink for every round. Each event goes through
 * Pass, which tags it with its round when the job is repeated and remembers the module's identity.
 * Pass stamps a result with the round's elapsed time and identity fields, then counts it.
 * BeginRound must run before each round so its clock and identity start fresh; Summarize runs once
 * after the last round and sends the tally.
 */
#include "cli/round_summary.h"

#include <algorithm>

namespace zel::cli {

RoundSummary::RoundSummary(int port, const JobRequest& job, EventSink sink)
    : port_(port), repeated_(job.repeat > 0), identify_(job.identify), sink_(std::move(sink)) {}

void RoundSummary::BeginRound(int round) {
  round_ = round;
  identity_ = ModuleIdentity();
  clock_.start();
}

EventSink RoundSummary::RoundSink() {
  // The sink holds this, so it must not be called once the RoundSummary is gone.
  return [this](const PortEvent& event) { Pass(event); };
}

void RoundSummary::Pass(PortEvent event) {
  if (repeated_) event.fields.insert(QStringLiteral("round"), round_);
  if (event.name == QLatin1String("identity")) {
    identity_.serial = event.fields.value(QStringLiteral("serial")).toString();
    identity_.revision = event.fields.value(QStringLiteral("revision")).toString();
  }
  if (event.final) {
    // Only results carry the elapsed time, measured from BeginRound.
    event.elapsedMs = clock_.elapsed();
    if (identify_) {
      // The identity fields are copied onto the result and overwrite any field of the same name.
      const QJsonObject identity = identity_.Fields();
      for (auto it = identity.begin(); it != identity.end(); ++it)
        event.fields.insert(it.key(), it.value());
    }
    Count(event);
  }
  sink_(event);
}

void RoundSummary::Count(const PortEvent& result) {
  highestCode_ = std::max(highestCode_, result.exitCode);
  if (result.exitCode == 0) {
    ++passed_;
    return;
  }
  ++failed_;
  // Rounds count from 1, so 0 means no failure yet; later failures only raise failed_ and
  // highestCode_.
  if (firstFailedRound_ == 0) {
    firstFailedRound_ = round_;
    firstFailureCode_ = result.exitCode;
    firstFailureReason_ = result.text;
  }
}

void RoundSummary::Summarize() {
  if (!repeated_) return;
  PortEvent summary;
  summary.port = port_;
  summary.name = QStringLiteral("summary");
  summary.text = QStringLiteral("summary: %1 rounds, %2 passed, %3 failed")
                     .arg(passed_ + failed_)
                     .arg(passed_)
                     .arg(failed_);
  summary.fields = {{QStringLiteral("rounds"), passed_ + failed_},
                    {QStringLiteral("passed"), passed_},
                    {QStringLiteral("failed"), failed_},
                    {QStringLiteral("ok"), failed_ == 0},
                    {QStringLiteral("code"), highestCode_}};
  if (firstFailedRound_ > 0) {
    summary.text += QStringLiteral("; first failure in round %1 (%2): %3")
                        .arg(firstFailedRound_)
                        .arg(firstFailureCode_)
                        .arg(firstFailureReason_);
    summary.fields.insert(QStringLiteral("first_failure"),
                          QJsonObject{{QStringLiteral("round"), firstFailedRound_},
                                      {QStringLiteral("code"), firstFailureCode_},
                                      {QStringLiteral("reason"), firstFailureReason_}});
  }
  sink_(summary);
}

}  // namespace zel::cli
