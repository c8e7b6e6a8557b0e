// Interrupt on Linux: a self-pipe; the signal handler only writes one byte.

#include "cli/interrupt.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace zel::cli {

namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work happens here: one byte into the pipe, with errno restored for the
// interrupted code.
void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

Interrupt::Interrupt() {
  // On failure no handler is installed and Armed() stays false.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  watcher_ = notifier;
  armed_ = true;
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // The read end is nonblocking, so this drains every queued byte and stops when empty; signals
    // that arrived together yield one received().
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit received();
  });
}

Interrupt::~Interrupt() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  delete watcher_;
  watcher_ = nullptr;
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace zel::cli
