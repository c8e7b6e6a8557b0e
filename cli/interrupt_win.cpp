// Interrupt on Windows: a console control handler. The system runs it on a
// thread of its own, so it only queues the signal to the main thread.

#include "cli/interrupt.h"

#include <QMetaObject>

#include <windows.h>
#include <atomic>

namespace zel::cli {

namespace {

std::atomic<Interrupt*> g_interrupt{nullptr};

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      if (Interrupt* interrupt = g_interrupt.load()) {
        QMetaObject::invokeMethod(interrupt, &Interrupt::received, Qt::QueuedConnection);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

Interrupt::Interrupt() {
  g_interrupt.store(this);
  armed_ = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  if (!armed_) g_interrupt.store(nullptr);
}

Interrupt::~Interrupt() {
  if (armed_) ::SetConsoleCtrlHandler(OnControl, FALSE);
  g_interrupt.store(nullptr);
}

}  // namespace zel::cli
