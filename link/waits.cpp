#include "link/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace zel {

bool Waits::Delay(int ms) {
  if (observer_) observer_(ms);
  if (closing_) return false;
  if (ms <= 0) return true;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  loops_.push_back(&loop);
  bool quitting = false;
  // Waits until the clock has passed entry + ms, sleeping in the event loop.
  // A nested wait that ends later holds this one up; the clock decides.
  while (!closing_ && clock.elapsed() <= ms) {
    timer.start(static_cast<int>(ms - clock.elapsed() + 1));
    // A negative result means the application is quitting: loops no longer run.
    if (loop.exec() < 0) {
      quitting = true;
      break;
    }
  }
  loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
  return !closing_ && !quitting;
}

bool Waits::ProcessEvents() {
  if (closing_) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !closing_;
}

void Waits::BeginShutdown() {
  closing_ = true;
  for (QEventLoop* loop : loops_) loop->quit();
}

}  // namespace zel
