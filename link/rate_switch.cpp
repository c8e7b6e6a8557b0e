#include "link/rate_switch.h"

#include "link/command_channel.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

// The next rate flips as soon as the command is out, before any answer. The
// rate box is never touched: the rate the port opens with stays the
// operator's choice.
void RateSwitch::SwitchModuleBaudRate() {
  if (nextSwitchRate_ == SwitchRate::Bps115200) {
    channel_.SendToModule(TextToBytes(wire::kRate115200), true);
    SetBaud115200Pending(true);
    SetNextSwitchRate(SwitchRate::Bps9600);
    return;
  }
  channel_.SendToModule(TextToBytes(wire::kRate9600), true);
  SetBaud9600Pending(true);
  SetNextSwitchRate(SwitchRate::Bps115200);
}

void RateSwitch::SetNextSwitchRate(SwitchRate rate) {
  nextSwitchRate_ = rate;
  presenter_.ShowNextSwitchRate(rate);
}

// Runs inside the delivery of the OK's last byte. After two clicks both flags
// are set and the 115200 text, written last, is the one left standing.
void RateSwitch::Complete() {
  int switchedTo = 0;
  if (flags_.baud9600Pending) {
    SetBaud9600Pending(false);
    presenter_.SetStatus(texts::StatusRate9600Set());
    switchedTo = 9600;
  }
  if (flags_.baud115200Pending) {
    SetBaud115200Pending(false);
    presenter_.SetStatus(texts::StatusRate115200Set());
    switchedTo = 115200;
  }
  closePort_();
  if (DialogueEvents* events = channel_.Events()) events->RateSwitched(switchedTo);
}

// The module still runs at the rate it had. The next switch asks again for
// the rate the refused one asked for; after two clicks the 115200 one, set
// last, stands, as the completion's text does.
void RateSwitch::Fail() {
  if (flags_.baud9600Pending) {
    SetBaud9600Pending(false);
    SetNextSwitchRate(SwitchRate::Bps9600);
  }
  if (flags_.baud115200Pending) {
    SetBaud115200Pending(false);
    SetNextSwitchRate(SwitchRate::Bps115200);
  }
}

}  // namespace zel
