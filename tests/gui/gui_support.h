#pragma once
// Helpers for the window tests: controls by name, a pseudo-terminal that
// stands in for a serial device, and a watcher that dismisses modal boxes.

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace zel::test {

template <typename T = QWidget>
T* Control(QObject* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

// Types each character as a key press with that text; unlike
// QTest::keyClicks it takes characters beyond Latin-1 (Chinese, for one).
inline void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// The master side of a pseudo-terminal; its slave path is the "device".
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = QString::fromLocal8Bit(ptsname(master_));
    // Keep the slave open here as well, so the master does not see a hang-up
    // between the program's opens, and make it raw.
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave_ >= 0 && tcgetattr(slave_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(slave_, TCSANOW, &raw);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Ok() const { return master_ >= 0 && slave_ >= 0 && !path_.isEmpty(); }
  QString Path() const { return path_; }

  // Everything written to the device so far and not yet read.
  QByteArray ReadAvailable() {
    QByteArray all;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(master_, chunk, sizeof chunk)) > 0) all.append(chunk, n);
    return all;
  }
  // Waits (dispatching events) until `wanted` bytes have come or time runs out.
  QByteArray ReadFor(int timeoutMs, qsizetype wanted) {
    QByteArray all;
    QElapsedTimer clock;
    clock.start();
    while (all.size() < wanted && clock.elapsed() < timeoutMs) {
      all += ReadAvailable();
      if (all.size() < wanted) QTest::qWait(5);
    }
    return all;
  }
  void Write(const QByteArray& bytes) { (void)!::write(master_, bytes.constData(), bytes.size()); }

 private:
  int master_ = -1;
  int slave_ = -1;
  QString path_;
};

// While alive, closes every application-modal box that opens (with OK) and
// remembers its texts.
class ModalDismisser : public QObject {
 public:
  QStringList texts;  // "title|text|informative text" per dismissed box

  ModalDismisser() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') +
                   box->informativeText();
      icons << box->icon();
      buttonCounts << box->buttons().size();
      owners << box->parentWidget();
      modality << box->windowModality();
      box->accept();
    });
    timer_.start(20);
  }
  QList<QMessageBox::Icon> icons;
  QList<qsizetype> buttonCounts;
  QList<QWidget*> owners;
  QList<Qt::WindowModality> modality;

 private:
  QTimer timer_;
};

}  // namespace zel::test
