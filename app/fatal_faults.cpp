#include "app/fatal_faults.h"

#include "link/gbk.h"
#include "link/texts.h"

#include <QByteArray>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace zel {

namespace {

// --- the toolkit's start ---

struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage>* heldMessages = nullptr;

QString OneLine(QString text) {
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.simplified();
}

void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    heldMessages->append({type, QByteArray(context.category), text});
    return;
  }
  // What the platform layer complained of first says why better than the
  // toolkit's closing words, which advise reinstalling.
  QString reason = text;
  for (const HeldMessage& message : *heldMessages) {
    if (message.category.startsWith("qt.qpa")) {
      reason = message.text;
      break;
    }
  }
  reason = OneLine(reason);
  std::fprintf(stderr, "zelmoran: cannot create the window, no display can be used (%s)\n",
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(kFatalExitCode);
}

// --- memory ---

// Enough for the message box when nothing else is left.
constexpr std::size_t kReserveBytes = 1 << 20;
char* reserve = nullptr;

}  // namespace

ToolkitStartGuard::ToolkitStartGuard() {
  heldMessages = new QList<HeldMessage>();
  previousHandler = qInstallMessageHandler(OnStartMessage);
}

ToolkitStartGuard::~ToolkitStartGuard() { Passed(); }

void ToolkitStartGuard::Passed() {
  if (!heldMessages) return;
  qInstallMessageHandler(previousHandler);
  const std::unique_ptr<QList<HeldMessage>> held(heldMessages);
  heldMessages = nullptr;
  for (const HeldMessage& message : *held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  if (!reserve) reserve = new (std::nothrow) char[kReserveBytes];
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    EndOnAllocationFailure();
  }
}

void EndOnAllocationFailure() {
  static bool ending = false;
  // Out of memory again while the message is up: nothing more can be shown.
  if (ending) std::_Exit(kFatalExitCode);
  ending = true;
  delete[] reserve;
  reserve = nullptr;
  QMessageBox box(QMessageBox::Critical, gbk::Decode(texts::WindowCaption()),
                  gbk::Decode(texts::OutOfMemory()), QMessageBox::Ok, nullptr);
  box.setObjectName(QStringLiteral("outOfMemoryBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  // At once: no exit hook, no destructors; the port is released with the process.
  std::_Exit(kFatalExitCode);
}

}  // namespace zel
