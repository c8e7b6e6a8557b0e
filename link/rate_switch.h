#pragma once
// The temporary rate switch: the module is told to change its own line rate,
// and its OK closes the port so the operator can reopen at the new rate. It
// owns which rate the next switch asks for and the flags of a switch that
// awaits its answer; the rate button is drawn from the former.

#include "link/dialogue_presenter.h"

#include <functional>
#include <utility>

namespace zel {

class CommandChannel;

struct RateSwitchFlags {
  bool baud115200Pending = false;
  bool baud9600Pending = false;
};

class RateSwitch {
 public:
  // `closePort` is the dialogue's one way into the port-closed state.
  RateSwitch(CommandChannel& channel, DialoguePresenter& presenter, std::function<void()> closePort)
      : channel_(channel), presenter_(presenter), closePort_(std::move(closePort)) {}
  RateSwitch(const RateSwitch&) = delete;
  RateSwitch& operator=(const RateSwitch&) = delete;

  const RateSwitchFlags& Flags() const { return flags_; }
  bool Pending() const { return flags_.baud9600Pending || flags_.baud115200Pending; }

  // Asks the module for the rate NextSwitchRate() names; the next switch
  // then asks for the other one.
  void SwitchModuleBaudRate();
  SwitchRate NextSwitchRate() const { return nextSwitchRate_; }
  // The rate the next switch asks for; the rate button names it.
  void SetNextSwitchRate(SwitchRate rate);
  // The module's OK: the port closes.
  void Complete();
  // The module refused the switch (ERROR): it keeps its rate, so the flag
  // is cleared and the button offers the same switch again.
  void Fail();

  // The one writer of each flag.
  void SetBaud115200Pending(bool pending) { flags_.baud115200Pending = pending; }
  void SetBaud9600Pending(bool pending) { flags_.baud9600Pending = pending; }

 private:
  CommandChannel& channel_;
  DialoguePresenter& presenter_;
  std::function<void()> closePort_;
  RateSwitchFlags flags_;
  SwitchRate nextSwitchRate_ = SwitchRate::Bps115200;  // as the window starts
};

}  // namespace zel
