#pragma once
// Wakes the event loop of the thread that built it, from any other thread,
// and runs `woken` there: an eventfd that a QSocketNotifier of that thread
// watches. The system call is the hand-over, and ThreadSanitizer sees it;
// it cannot see the locks inside Debian's libQt6Core, so to it a queued call
// between threads looks like a race on everything the call carries.

#include <QSocketNotifier>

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
  void OnReadable();

  const int fd_;
  const std::function<void()> woken_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zel::cli
