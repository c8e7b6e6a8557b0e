#pragma once
// The dialogue's waits. Both serve the event thread's events meanwhile, so
// any handler may run nested inside them; nested waits form a stack, and an
// outer one cannot end before the inner one. Once the front end begins to go
// away every wait, one under way included, returns at once with false: the
// caller must then end without touching controls or writing to the module.

#include <functional>
#include <utility>
#include <vector>

class QEventLoop;

namespace zel {

class Waits {
 public:
  // Waits `ms` (by the clock, however the loop is woken meanwhile).
  bool Delay(int ms);
  // Serves what is pending, once.
  bool ProcessEvents();
  // Hears every Delay as it begins, with the milliseconds asked for: the
  // waits are part of the conversation's timing, so they can be traced.
  void SetObserver(std::function<void(int ms)> observer) { observer_ = std::move(observer); }

  // The one way into closing: every wait under way ends, and every later
  // one returns at once.
  void BeginShutdown();
  bool Closing() const { return closing_; }
  // A Delay is under way.
  bool Waiting() const { return !loops_.empty(); }

 private:
  bool closing_ = false;
  std::vector<QEventLoop*> loops_;  // the Delay loops under way, innermost last
  std::function<void(int ms)> observer_;
};

}  // namespace zel
