// Loaded into build/zelmoran with LD_PRELOAD by the fatal-exit test; the tool
// itself knows nothing of it. Once the window has been shown it makes an
// allocation fail inside a handler that the tool's event loop runs (Qt's
// containers throw std::bad_alloc then), and it answers the modal box that
// follows: it prints "box <title>|<text>" on standard output and presses OK.
// Should the allocation not end the program, it prints "survived".

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

class OutOfMemoryProbe : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !armed_) {
      const auto* window = qobject_cast<QWindow*>(watched);
      if (window && window->isTopLevel()) {
        armed_ = true;
        auto* dismisser = new QTimer(this);
        connect(dismisser, &QTimer::timeout, this, &OutOfMemoryProbe::AnswerBox);
        dismisser->start(20);
        QTimer::singleShot(0, this, &OutOfMemoryProbe::Allocate);
      }
    }
    return false;
  }

 private:
  void Allocate() {
    std::printf("allocating\n");
    std::fflush(stdout);
    // Far beyond any address space: the allocation fails, as it would once
    // memory runs out.
    QByteArray hoard(qsizetype(1) << 62, Qt::Uninitialized);
    std::printf("survived %lld\n", static_cast<long long>(hoard.size()));
    std::fflush(stdout);
  }

  void AnswerBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    std::printf("box %s|%s|%d\n", box->windowTitle().toUtf8().constData(),
                box->text().toUtf8().constData(), static_cast<int>(box->icon()));
    std::fflush(stdout);
    box->accept();
  }

  bool armed_ = false;
};

void InstallProbe() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new OutOfMemoryProbe(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
