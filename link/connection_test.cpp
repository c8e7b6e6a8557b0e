// The connection test: SIM card, network registration, signal quality, as a
// chain of queries whose answers the dispatcher hands to the steps below.

#include "link/module_dialogue.h"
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

void ModuleDialogue::StartConnectionTest() {
  SendToModule(TextToBytes(wire::kSimQuery), true);
  // Set whether or not the query went out: a late answer still resumes.
  SetSimQueryPending(true);
}

void ModuleDialogue::SimStep() {
  SetSimQueryPending(false);
  LogReply(texts::GprsLabel());
  if (state_.receiveBuffer.Contains(wire::kSimPresent)) {
    AppendToMonitor(MonitorEntry::Verdict, texts::VerdictSimPresent());
    if (events_) events_->VerdictGiven(Verdict::SimPresent);
    SendToModule(TextToBytes(wire::kOperatorQuery), true);
    SetOperatorQueryPending(true);
  } else {
    AppendToMonitor(MonitorEntry::Verdict, texts::VerdictSimAbsent());
    if (events_) events_->VerdictGiven(Verdict::SimAbsent);
  }
  ClearReceiveBuffer();
}

void ModuleDialogue::OperatorStep() {
  SetOperatorQueryPending(false);
  LogReply(texts::GprsLabel());
  // A registered module names its operator in quotes; an unregistered one
  // gets no verdict line, its logged answer is the only trace.
  if (state_.receiveBuffer.Contains(wire::kQuote)) {
    AppendToMonitor(MonitorEntry::Verdict, texts::VerdictRegistered());
    if (events_) events_->VerdictGiven(Verdict::Registered);
    SendToModule(TextToBytes(wire::kSignalQuery), true);
    SetSignalQueryPending(true);
  } else if (events_) {
    events_->VerdictGiven(Verdict::NotRegistered);
  }
  ClearReceiveBuffer();
}

void ModuleDialogue::SignalStep() {
  SetSignalQueryPending(false);
  LogReply(texts::GprsLabel());
  const bool normal = SignalIsNormal(SignalFigure(state_.receiveBuffer));
  AppendToMonitor(MonitorEntry::Verdict,
                  normal ? texts::VerdictSignalNormal() : texts::VerdictSignalAbnormal());
  if (events_) events_->VerdictGiven(normal ? Verdict::SignalNormal : Verdict::SignalAbnormal);
  ClearReceiveBuffer();
}

}  // namespace zel
