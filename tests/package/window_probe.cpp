// Preloaded (LD_PRELOAD) into an installed zelmoran by the package tests; the
// program knows nothing of it. Once the first top-level window has been
// exposed it prints "window: <caption>" on standard output and closes that
// window, so a program that starts and shuts down cleanly exits with 0.
//
// Before closing, it can act as the operator would: with ZEL_PROBE_CLICK set
// to a button's caption it clicks that button's middle with the left mouse
// button, the press and the release entering the toolkit where the platform's
// own input does (printing "clicked: <caption>", or "no button: <caption>");
// with ZEL_PROBE_SHOW set to a text box's object name it then prints
// "shown: " and that box's text, UTF-8 and percent-encoded, on one line.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <cstdio>

namespace {

void PrintLine(const QByteArray& line) {
  std::fputs((line + '\n').constData(), stdout);
  std::fflush(stdout);
}

QWidget* WidgetOf(const QWindow* window) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowHandle() == window) return widget;
  }
  return nullptr;
}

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
    PrintLine("window: " + window_->title().toUtf8());
    if (QWidget* top = WidgetOf(window_)) {
      const QString click = qEnvironmentVariable("ZEL_PROBE_CLICK");
      if (!click.isEmpty()) Click(top, click);
      const QString show = qEnvironmentVariable("ZEL_PROBE_SHOW");
      if (!show.isEmpty()) Show(top, show);
    }
    window_->close();
  }

  void Click(QWidget* top, const QString& caption) {
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
      if (button->text() != caption || !button->isVisible()) continue;
      const QPoint middle = button->mapTo(top, button->rect().center());
      QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, middle);
      PrintLine("clicked: " + caption.toUtf8());
      return;
    }
    PrintLine("no button: " + caption.toUtf8());
  }

  static void Show(QWidget* top, const QString& name) {
    const auto* box = top->findChild<QPlainTextEdit*>(name);
    PrintLine("shown: " + (box ? box->toPlainText().toUtf8().toPercentEncoding() : QByteArray()));
  }

  QPointer<QWindow> window_;
};

void InstallProbe() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new FirstWindowProbe(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
