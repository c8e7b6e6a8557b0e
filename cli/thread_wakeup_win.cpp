// ThreadWakeup on Windows: an auto-reset event object. Setting it from any
// thread wakes the notifier's thread; several sets before it runs count once.

#include "cli/thread_wakeup.h"

#include <QWinEventNotifier>

#include <windows.h>
#include <cstdio>
#include <cstdlib>

namespace zel::cli {

struct ThreadWakeup::Signal {
  HANDLE event = nullptr;
  std::unique_ptr<QWinEventNotifier> notifier;
};

ThreadWakeup::ThreadWakeup(std::function<void()> woken)
    : woken_(std::move(woken)), signal_(std::make_unique<Signal>()) {
  signal_->event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!signal_->event) {
    // Without it no event could cross from one thread to another.
    std::fprintf(stderr, "zelmoran-cli: CreateEvent failed (%lu)\n", ::GetLastError());
    std::abort();
  }
  signal_->notifier = std::make_unique<QWinEventNotifier>(signal_->event);
  QObject::connect(signal_->notifier.get(), &QWinEventNotifier::activated, signal_->notifier.get(),
                   [this] { woken_(); });
}

ThreadWakeup::~ThreadWakeup() {
  signal_->notifier.reset();
  ::CloseHandle(signal_->event);
}

void ThreadWakeup::Wake() { ::SetEvent(signal_->event); }

}  // namespace zel::cli
