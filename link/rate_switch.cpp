#include "link/rate_switch.h"

#include "link/at_channel.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

// The next rate flips as soon as the command is out, before any answer. The
// rate box is never touched: the rate the port opens with stays the
// operator's choice.
void RateSwitch::SwitchModuleBaudRate() {
  const SwitchRate rate = nextSwitchRate_;
  const QByteArray bytes =
      TextToBytes(rate == SwitchRate::Bps115200 ? wire::kRate115200 : wire::kRate9600);
  AtCommand command{.bytes = bytes};
  command.onAnswer = [this, bytes, rate](const AtAnswer& answer) {
    presenter_.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
    DialogueEvents* events = channel_.Events();
    if (answer.end == AnswerEnd::Ok) {
      if (events) events->ReplyMatched(ModuleReply::Ok, answer.bytes);
      Complete(rate);
      return;
    }
    // The module still runs at the rate it had: the next switch asks again
    // for the rate this one asked for.
    SetNextSwitchRate(rate);
    if (events) events->ModuleRefused(bytes, answer.finalLine);
  };
  channel_.Send(std::move(command));
  SetNextSwitchRate(rate == SwitchRate::Bps115200 ? SwitchRate::Bps9600 : SwitchRate::Bps115200);
}

void RateSwitch::SetNextSwitchRate(SwitchRate rate) {
  nextSwitchRate_ = rate;
  presenter_.ShowNextSwitchRate(rate);
}

// Runs as the OK is handled: the port closes from inside the delivery of its
// last byte.
void RateSwitch::Complete(SwitchRate rate) {
  const bool to9600 = rate == SwitchRate::Bps9600;
  presenter_.SetStatus(to9600 ? texts::StatusRate9600Set() : texts::StatusRate115200Set());
  closePort_();
  if (DialogueEvents* events = channel_.Events()) events->RateSwitched(to9600 ? 9600 : 115200);
}

}  // namespace zel
