// Preloaded (LD_PRELOAD) into an installed zelmoran by the package test; the
// program knows nothing of it. Once the first top-level window has been
// exposed it prints "window: <caption>" on standard output and closes that
// window, so a program that starts and shuts down cleanly exits with 0.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <cstdio>

namespace {

class FirstWindowProbe : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !window_) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (window && window->isTopLevel() && window->isExposed()) {
        window_ = window;
        // Posted: the expose and its paint finish first.
        QMetaObject::invokeMethod(this, &FirstWindowProbe::ReportAndClose, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  void ReportAndClose() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (!window_) return;
    std::printf("window: %s\n", window_->title().toUtf8().constData());
    std::fflush(stdout);
    window_->close();
  }
  QPointer<QWindow> window_;
};

void InstallProbe() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new FirstWindowProbe(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
