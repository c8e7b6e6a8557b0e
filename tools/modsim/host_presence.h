#pragma once
// Whether a host holds the module's line, from the two things that tell: the
// open and close notices of the slave (every one, in order, but late) and the
// master's hang-up state (at once, but only "someone" or "nobody"). Neither
// is enough alone: the notices come after the fact, and a host that closes
// and opens again between two looks leaves the hang-up state unchanged. The
// simulator reports what it sees and reacts to the session changes it gets.

#include <functional>

namespace zel::modsim {

class HostPresence {
 public:
  enum class Change {
    None,
    Began,  // a host has come: a new session
    // The host has gone, and the slave is free: what it wrote last is still
    // to be read, as its own.
    Ended,
    // The host has gone and the next one holds the slave already: its
    // session begins at once, and unread bytes may be its own.
    Reopened,
  };

  // `lineHeld` reads the master's hang-up state: whether some process holds
  // the slave open now.
  explicit HostPresence(std::function<bool()> lineHeld);

  // An open or a close notice of the slave, in the order they came.
  Change OpenNoticed();
  Change CloseNoticed();
  // The master showed a hang-up (or an error): the host may have gone.
  Change HangUpShown();
  // Once every pass: a host that the notices have not told of yet, or never
  // will (a system without them).
  Change LookForHost();
  // The device is gone, and a new one has no holders and no notices on
  // their way; the count of sessions goes on.
  void Forget();

  bool Attached() const { return holders_ > 0; }
  // Sessions begun so far, on every device: the current one's number.
  int SessionsBegun() const { return sessionsBegun_; }

 private:
  Change Begin();
  // An undecided close: ended once the slave is free.
  Change DecideClose();

  std::function<bool()> lineHeld_;
  // Opens minus closes of the slave, as noticed, with an open or a close
  // that the hang-up state showed first counted at once: a host is attached
  // while it is above zero.
  int holders_ = 0;
  int sessionsBegun_ = 0;
  // Notices still to come for an open or a close that the hang-up state
  // showed first: each is that same open or close, not another one.
  int opensNoticedAhead_ = 0;
  int closesNoticedAhead_ = 0;
  // The last holder's close notice came while the slave still looked held.
  // The system sends that notice before it lets the slave go, so the
  // hang-up that follows may only be late; or the next host holds it
  // already. The hang-up ends the session, the next open notice reopens it.
  bool closeUndecided_ = false;
};

}  // namespace zel::modsim
