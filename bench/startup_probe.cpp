// Loaded into build/zelmoran with LD_PRELOAD by the start-up benchmark; the
// tool itself knows nothing of it. Once the first top-level window has been
// exposed, and so painted, it prints "shown <ns>" on standard output, the
// monotonic clock in nanoseconds, which the benchmark compares with the
// moment it started the program.

#include "support/cpu_time.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <cstdio>

namespace {

class FirstFrameProbe : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !seen_) {
      const auto* window = qobject_cast<QWindow*>(watched);
      if (window && window->isTopLevel()) {
        seen_ = true;
        // Posted, so it runs once the expose (and the paint it brings) is done.
        QMetaObject::invokeMethod(this, &FirstFrameProbe::Report, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  void Report() {
    std::printf("shown %lld\n", static_cast<long long>(zel::test::MonotonicNs()));
    std::fflush(stdout);
    QCoreApplication::instance()->removeEventFilter(this);
  }
  bool seen_ = false;
};

void InstallProbe() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new FirstFrameProbe(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
