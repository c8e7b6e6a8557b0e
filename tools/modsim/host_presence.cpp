#include "tools/modsim/host_presence.h"

#include <utility>

namespace zel::modsim {

HostPresence::HostPresence(std::function<bool()> lineHeld) : lineHeld_(std::move(lineHeld)) {}

HostPresence::Change HostPresence::Begin() {
  ++sessionsBegun_;
  return Change::Began;
}

HostPresence::Change HostPresence::OpenNoticed() {
  if (opensNoticedAhead_ > 0) {
    --opensNoticedAhead_;
    return Change::None;
  }
  if (std::exchange(closeUndecided_, false)) {
    holders_ = 1;
    Begin();
    return Change::Reopened;
  }
  // A second holder (another process opening the slave) joins the session.
  return holders_++ == 0 ? Begin() : Change::None;
}

HostPresence::Change HostPresence::CloseNoticed() {
  if (closesNoticedAhead_ > 0) {
    --closesNoticedAhead_;
    return Change::None;
  }
  if (holders_ == 0 || --holders_ > 0) return Change::None;
  if (!lineHeld_()) return Change::Ended;
  // Either the hang-up is late, or a host that closed and opened again
  // within one wake-up left the master held throughout. Until one of them
  // shows, the session and what the host wrote last stay as they are.
  closeUndecided_ = true;
  return Change::None;
}

HostPresence::Change HostPresence::DecideClose() {
  if (!closeUndecided_ || lineHeld_()) return Change::None;
  closeUndecided_ = false;
  return Change::Ended;
}

HostPresence::Change HostPresence::HangUpShown() {
  if (closeUndecided_) return DecideClose();
  if (holders_ == 0 || lineHeld_()) return Change::None;
  // The close notices of the opens counted so far are still to come; a host
  // that opens again meanwhile must not lose its session to them.
  closesNoticedAhead_ += std::exchange(holders_, 0);
  return Change::Ended;
}

HostPresence::Change HostPresence::LookForHost() {
  if (closeUndecided_) return DecideClose();
  // The notices are a hint; the master's hang-up state is the truth.
  if (holders_ > 0 || !lineHeld_()) return Change::None;
  // Its open notice is still on its way: that one is this open.
  ++opensNoticedAhead_;
  holders_ = 1;
  return Begin();
}

void HostPresence::Forget() {
  holders_ = 0;
  opensNoticedAhead_ = 0;
  closesNoticedAhead_ = 0;
  closeUndecided_ = false;
}

}  // namespace zel::modsim
