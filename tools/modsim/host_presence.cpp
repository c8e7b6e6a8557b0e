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
  // A second holder (another process opening the slave) joins the session.
  return holders_++ == 0 ? Begin() : Change::None;
}

HostPresence::Change HostPresence::CloseNoticed() {
  if (closesNoticedAhead_ > 0) {
    --closesNoticedAhead_;
    return Change::None;
  }
  if (holders_ == 0 || --holders_ > 0) return Change::None;
  // A host that closes and opens again within one wake-up leaves the master
  // held throughout: only this notice shows that its session ended, and the
  // slave held already means the next host's open is not noticed yet.
  return lineHeld_() ? Change::EndedLineTaken : Change::Ended;
}

HostPresence::Change HostPresence::HangUpShown() {
  if (holders_ == 0 || lineHeld_()) return Change::None;
  // The close notices of the opens counted so far are still to come; a host
  // that opens again meanwhile must not lose its session to them.
  closesNoticedAhead_ += std::exchange(holders_, 0);
  return Change::Ended;
}

HostPresence::Change HostPresence::LookForHost() {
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
}

}  // namespace zel::modsim
