#include "cli/thread_wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zel::cli {

ThreadWakeup::ThreadWakeup(std::function<void()> woken)
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), woken_(std::move(woken)) {
  if (fd_ < 0) {
    // Without it no event could cross from one thread to another.
    std::perror("zelmoran-cli: eventfd");
    std::abort();
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { OnReadable(); });
}

ThreadWakeup::~ThreadWakeup() {
  notifier_.reset();
  ::close(fd_);
}

void ThreadWakeup::Wake() {
  const uint64_t one = 1;
  // Fails only when the counter is full, and then a wake is pending anyway.
  [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

void ThreadWakeup::OnReadable() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
  woken_();
}

}  // namespace zel::cli
