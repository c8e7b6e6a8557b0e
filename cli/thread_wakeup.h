#pragma once
// Wakes the event loop of the thread that built it, from any other thread,
// and runs `woken` there, through a wake-up object of the system that a
// notifier of that thread watches: an eventfd on Linux, an event object on
// Windows. The system call is the hand-over, and ThreadSanitizer sees it;
// it cannot see the locks inside Debian's libQt6Core, so to it a queued call
// between threads looks like a race on everything the call carries.

#include <functional>
#include <memory>

namespace zel::cli {

class ThreadWakeup {
 public:
  explicit ThreadWakeup(std::function<void()> woken);
  ~ThreadWakeup();
  ThreadWakeup(const ThreadWakeup&) = delete;
  ThreadWakeup& operator=(const ThreadWakeup&) = delete;

  // Any thread. Several wakes before the thread gets to them run `woken` once.
  void Wake();

 private:
  struct Signal;  // the system's wake-up object and its notifier
  const std::function<void()> woken_;
  std::unique_ptr<Signal> signal_;
};

}  // namespace zel::cli
