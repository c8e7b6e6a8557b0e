// ThreadWakeup on Linux: an eventfd.

#include "cli/thread_wakeup.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zel::cli {

struct ThreadWakeup::Signal {
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
};

ThreadWakeup::ThreadWakeup(std::function<void()> woken)
    : woken_(std::move(woken)), signal_(std::make_unique<Signal>()) {
  signal_->fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signal_->fd < 0) {
    // Without it no event could cross from one thread to another.
    std::perror("zelmoran-cli: eventfd");
    std::abort();
  }
  signal_->notifier = std::make_unique<QSocketNotifier>(signal_->fd, QSocketNotifier::Read);
  QObject::connect(signal_->notifier.get(), &QSocketNotifier::activated, signal_->notifier.get(),
                   [this] {
                     uint64_t count = 0;
                     [[maybe_unused]] const ssize_t n = ::read(signal_->fd, &count, sizeof count);
                     woken_();
                   });
}

ThreadWakeup::~ThreadWakeup() {
  signal_->notifier.reset();
  ::close(signal_->fd);
}

void ThreadWakeup::Wake() {
  const uint64_t one = 1;
  // Fails only when the counter is full, and then a wake is pending anyway.
  [[maybe_unused]] const ssize_t n = ::write(signal_->fd, &one, sizeof one);
}

}  // namespace zel::cli
