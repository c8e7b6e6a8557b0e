#include "link/connection_test.h"

#include "link/at_channel.h"
#include "link/dialogue_presenter.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

namespace {

bool SignalIsNormal(int32_t value) { return value > 6 && value < 30; }

// The figure of "+CSQ: 23,99": after the prefix, blanks skipped, up to the
// first comma that follows. Whatever came before the answer does not move
// it; an answer without a comma has no figure (0).
int32_t SignalFigure(const QByteArray& answer) {
  const int prefix = FindText(answer, wire::kSignalPrefix);
  if (prefix < 1) return 0;
  const QByteArrayView rest =
      QByteArrayView(answer).sliced(prefix - 1 + wire::kSignalPrefix.size());
  const int comma = FindText(rest, wire::kComma);
  return comma == -1 ? 0 : TextToInt(MidText(rest, 1, comma - 1));
}

}  // namespace

void ConnectionTest::Start() {
  Ask(wire::kSimQuery, wire::kSimAnswerName, ModuleReply::SimAnswer, &ConnectionTest::SimStep);
}

void ConnectionTest::Ask(QByteArrayView query, QByteArrayView answerName, ModuleReply reply,
                         Step step) {
  const QByteArray bytes = TextToBytes(query);
  AtCommand command{.bytes = bytes,
                    .prefixes = {answerName.toByteArray()},
                    .needsInformation = true};
  command.onAnswer = [this, bytes, reply, step](const AtAnswer& answer) {
    presenter_.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
    DialogueEvents* events = channel_.Events();
    if (answer.end != AnswerEnd::Ok) {
      // The module refused the query: the test ends here, and may run again.
      presenter_.AppendToMonitor(MonitorEntry::Message,
                                 JoinText({texts::QueryRefusedPrefix(), answer.finalLine,
                                           wire::kLineEnd}));
      if (events) events->ModuleRefused(bytes, answer.finalLine);
      return;
    }
    if (events) events->ReplyMatched(reply, answer.bytes);
    (this->*step)(answer.bytes);
  };
  channel_.Send(std::move(command));
}

void ConnectionTest::GiveVerdict(const QByteArray& line, Verdict verdict) {
  presenter_.AppendToMonitor(MonitorEntry::Verdict, line);
  if (DialogueEvents* events = channel_.Events()) events->VerdictGiven(verdict);
}

void ConnectionTest::SimStep(const QByteArray& answer) {
  if (FindText(answer, wire::kSimPresent) == -1) {
    GiveVerdict(texts::VerdictSimAbsent(), Verdict::SimAbsent);
    return;
  }
  GiveVerdict(texts::VerdictSimPresent(), Verdict::SimPresent);
  Ask(wire::kOperatorQuery, wire::kOperatorAnswerName, ModuleReply::OperatorAnswer,
      &ConnectionTest::OperatorStep);
}

void ConnectionTest::OperatorStep(const QByteArray& answer) {
  // A registered module names its operator in quotes; an unregistered one
  // gets no verdict line, its logged answer is the only trace.
  if (FindText(answer, wire::kQuote) == -1) {
    if (DialogueEvents* events = channel_.Events()) events->VerdictGiven(Verdict::NotRegistered);
    return;
  }
  GiveVerdict(texts::VerdictRegistered(), Verdict::Registered);
  Ask(wire::kSignalQuery, wire::kSignalPrefix, ModuleReply::SignalAnswer,
      &ConnectionTest::SignalStep);
}

void ConnectionTest::SignalStep(const QByteArray& answer) {
  if (SignalIsNormal(SignalFigure(answer))) {
    GiveVerdict(texts::VerdictSignalNormal(), Verdict::SignalNormal);
  } else {
    GiveVerdict(texts::VerdictSignalAbnormal(), Verdict::SignalAbnormal);
  }
}

}  // namespace zel
