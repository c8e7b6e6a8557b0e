// The temporary rate switch: the module is told to change its own line rate,
// and its OK closes the port so the operator can reopen at the new rate.
// The port-closed state itself is ClosePort's (module_dialogue.cpp).

#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

namespace {

QByteArray Caption(SwitchRate rate) {
  return (rate == SwitchRate::Bps115200 ? wire::kBaudCaption115200 : wire::kBaudCaption9600)
      .toByteArray();
}

}  // namespace

// The next rate flips as soon as the command is out, before any answer. The
// rate box is never touched: the rate the port opens with stays the
// operator's choice.
void ModuleDialogue::SwitchModuleBaudRate() {
  if (nextSwitchRate_ == SwitchRate::Bps115200) {
    SendToModule(TextToBytes(wire::kRate115200), true);
    SetBaud115200Pending(true);
    SetNextSwitchRate(SwitchRate::Bps9600);
    return;
  }
  SendToModule(TextToBytes(wire::kRate9600), true);
  SetBaud9600Pending(true);
  SetNextSwitchRate(SwitchRate::Bps115200);
}

void ModuleDialogue::SetNextSwitchRate(SwitchRate rate) {
  nextSwitchRate_ = rate;
  if (!Closing()) panel_.SetBaudButtonCaption(Caption(rate));
}

// Runs inside the delivery of the OK's last byte. After two clicks both flags
// are set and the 115200 text, written last, is the one left standing.
void ModuleDialogue::CompleteBaudSwitch() {
  int switchedTo = 0;
  if (state_.baud9600Pending) {
    SetBaud9600Pending(false);
    SetStatus(texts::StatusRate9600Set());
    switchedTo = 9600;
  }
  if (state_.baud115200Pending) {
    SetBaud115200Pending(false);
    SetStatus(texts::StatusRate115200Set());
    switchedTo = 115200;
  }
  ClosePort();
  if (events_) events_->RateSwitched(switchedTo);
}

// The module still runs at the rate it had. The next switch asks again for
// the rate the refused one asked for; after two clicks the 115200 one, set
// last, stands, as the completion's text does.
void ModuleDialogue::FailBaudSwitch() {
  if (state_.baud9600Pending) {
    SetBaud9600Pending(false);
    SetNextSwitchRate(SwitchRate::Bps9600);
  }
  if (state_.baud115200Pending) {
    SetBaud115200Pending(false);
    SetNextSwitchRate(SwitchRate::Bps115200);
  }
}

}  // namespace zel
