// The connection test: SIM card, network registration, signal quality, as a
// chain of queries whose answers the dispatcher hands to the steps below.

#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

#include <algorithm>
#include <limits>

namespace zel {

namespace {

// The signal answer "\r\n+CSQ: 23,99" puts its figure at byte 9. The figure
// is read there whatever came before the answer; an echoed command in front
// moves the figure away and the verdict becomes abnormal.
constexpr int kSignalFigurePosition = 9;

bool SignalIsNormal(int32_t value) { return value > 6 && value < 30; }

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
    AppendToMonitor(texts::VerdictSimPresent());
    if (events_) events_->VerdictGiven(Verdict::SimPresent);
    SendToModule(TextToBytes(wire::kOperatorQuery), true);
    SetOperatorQueryPending(true);
  } else {
    AppendToMonitor(texts::VerdictSimAbsent());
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
    AppendToMonitor(texts::VerdictRegistered());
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
  const ReceiveBuffer& buffer = state_.receiveBuffer;
  const int comma = buffer.Find(wire::kComma);
  const int space = buffer.Find(wire::kSpace);
  // Without a comma the length is negative and the figure empty.
  const int64_t length = (int64_t{comma} - space) - 1;
  const int clampedLength = static_cast<int>(
      std::clamp<int64_t>(length, -1, std::numeric_limits<int>::max()));
  const int32_t value = TextToInt(MidText(buffer.Bytes(), kSignalFigurePosition, clampedLength));
  const bool normal = SignalIsNormal(value);
  AppendToMonitor(normal ? texts::VerdictSignalNormal() : texts::VerdictSignalAbnormal());
  if (events_) events_->VerdictGiven(normal ? Verdict::SignalNormal : Verdict::SignalAbnormal);
  ClearReceiveBuffer();
}

}  // namespace zel
