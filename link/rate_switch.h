#pragma once
// The temporary rate switch: the module is told to change its own line rate,
// and its OK closes the port so the operator can reopen at the new rate. It
// owns which rate the next switch asks for; the rate button is drawn from it.

#include "link/dialogue_presenter.h"

#include <functional>
#include <utility>

namespace zel {

class AtChannel;

class RateSwitch {
 public:
  // `closePort` is the dialogue's one way into the port-closed state.
  RateSwitch(AtChannel& channel, DialoguePresenter& presenter, std::function<void()> closePort)
      : channel_(channel), presenter_(presenter), closePort_(std::move(closePort)) {}
  RateSwitch(const RateSwitch&) = delete;
  RateSwitch& operator=(const RateSwitch&) = delete;

  // Asks the module for the rate NextSwitchRate() names; the next switch
  // then asks for the other one.
  void SwitchModuleBaudRate();
  SwitchRate NextSwitchRate() const { return nextSwitchRate_; }
  // The rate the next switch asks for; the rate button names it.
  void SetNextSwitchRate(SwitchRate rate);

 private:
  // The module's OK: the port closes.
  void Complete(SwitchRate rate);

  AtChannel& channel_;
  DialoguePresenter& presenter_;
  std::function<void()> closePort_;
  SwitchRate nextSwitchRate_ = SwitchRate::Bps115200;  // as the window starts
};

}  // namespace zel
