#include "link/connection_test.h"

#include "link/command_channel.h"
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
int32_t SignalFigure(const ReceiveBuffer& buffer) {
  const int prefix = buffer.Find(wire::kSignalPrefix);
  if (prefix < 1) return 0;
  const QByteArrayView answer =
      QByteArrayView(buffer.Bytes()).sliced(prefix - 1 + wire::kSignalPrefix.size());
  const int comma = FindText(answer, wire::kComma);
  return comma == -1 ? 0 : TextToInt(MidText(answer, 1, comma - 1));
}

}  // namespace

void ConnectionTest::Start() {
  SendQuery(wire::kSimQuery);
  // Set whether or not the query went out: a late answer still resumes.
  SetSimQueryPending(true);
}

void ConnectionTest::SendQuery(QByteArrayView query) {
  channel_.SendToModule(TextToBytes(query), true);
}

void ConnectionTest::GiveVerdict(const QByteArray& line, Verdict verdict) {
  presenter_.AppendToMonitor(MonitorEntry::Verdict, line);
  if (DialogueEvents* events = channel_.Events()) events->VerdictGiven(verdict);
}

void ConnectionTest::SimStep() {
  SetSimQueryPending(false);
  channel_.LogReply(texts::GprsLabel());
  if (channel_.Buffer().Contains(wire::kSimPresent)) {
    GiveVerdict(texts::VerdictSimPresent(), Verdict::SimPresent);
    SendQuery(wire::kOperatorQuery);
    SetOperatorQueryPending(true);
  } else {
    GiveVerdict(texts::VerdictSimAbsent(), Verdict::SimAbsent);
  }
  channel_.ClearReceiveBuffer();
}

void ConnectionTest::OperatorStep() {
  SetOperatorQueryPending(false);
  channel_.LogReply(texts::GprsLabel());
  // A registered module names its operator in quotes; an unregistered one
  // gets no verdict line, its logged answer is the only trace.
  if (channel_.Buffer().Contains(wire::kQuote)) {
    GiveVerdict(texts::VerdictRegistered(), Verdict::Registered);
    SendQuery(wire::kSignalQuery);
    SetSignalQueryPending(true);
  } else if (DialogueEvents* events = channel_.Events()) {
    events->VerdictGiven(Verdict::NotRegistered);
  }
  channel_.ClearReceiveBuffer();
}

void ConnectionTest::SignalStep() {
  SetSignalQueryPending(false);
  channel_.LogReply(texts::GprsLabel());
  const bool normal = SignalIsNormal(SignalFigure(channel_.Buffer()));
  if (normal) {
    GiveVerdict(texts::VerdictSignalNormal(), Verdict::SignalNormal);
  } else {
    GiveVerdict(texts::VerdictSignalAbnormal(), Verdict::SignalAbnormal);
  }
  channel_.ClearReceiveBuffer();
}

}  // namespace zel
