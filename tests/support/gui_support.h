#pragma once
// Helpers for the window tests: controls by name, a pseudo-terminal that
// stands in for a serial device, and a watcher that dismisses modal boxes.

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "support/pty_peer.h"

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

// Types a path into a file dialog's name box, as the operator would. Not
// QFileDialog::selectFile(): on a visible dialog it leaves the box alone while
// the box has the keyboard focus, and the box gets the focus when the window
// system activates the dialog, at a moment of its own.
inline bool TypeFileName(QFileDialog* dialog, const QString& path) {
  auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!nameBox) return false;
  nameBox->setText(path);
  return true;
}

}  // namespace zel::test
