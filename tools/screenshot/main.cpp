// zelmoran-screenshot: drives the real window through one connection test
// and saves a picture of it. Usage: zelmoran-screenshot [--menu] OUTPUT.png
// COM1 must point at a module (ZELMORAN_COM1, e.g. the simulated one).
// With --menu the monitor's context menu is open over the log, with times
// and unrecognised data shown, and the whole screen is saved. With
// --open-failure COM1 is opened once more while the module holds it, and the
// screen is saved with the open-failure box up.

#include "app/app.h"
#include "link/texts.h"
#include "serial/serial_port.h"
#include "ui/main_window.h"
#include "ui/monitor_box.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` holds or the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

void Settle(int ms) {
  WaitUntil([] { return false; }, ms);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const bool menu = argc == 3 && QByteArray(argv[1]) == "--menu";
  const bool failure = argc == 3 && QByteArray(argv[1]) == "--open-failure";
  if (argc != 2 && !menu && !failure) {
    std::fprintf(stderr, "usage: zelmoran-screenshot [--menu|--open-failure] OUTPUT.png\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[argc - 1]);

  zel::App app;
  zel::ui::MainWindow& window = app.Window();
  app.Show();
  Settle(300);
  zel::ui::MonitorBox* monitor = window.Monitor();
  if (failure) {
    // A second window of the tool would hold the port the same way.
    zel::SerialPort holder;
    holder.Settings().SetPortNumber(1);
    if (!holder.Open()) return 1;
    bool saved = false;
    QTimer::singleShot(800, [&] {
      saved = QGuiApplication::primaryScreen()->grabWindow(0).save(output, "PNG");
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    window.ToggleButton()->click();
    window.close();
    app.Finish();
    return saved ? 0 : 1;
  }
  if (menu) {
    monitor->ContextMenu()->findChild<QAction*>(QStringLiteral("monitorTimes"))->trigger();
    monitor->ContextMenu()->findChild<QAction*>(QStringLiteral("monitorUnrecognised"))->trigger();
  }

  window.ToggleButton()->click();
  if (!WaitUntil([&] { return window.StatusCaption() == zel::texts::StatusEchoOff(); }, 5000)) {
    std::fprintf(stderr, "zelmoran-screenshot: the module did not confirm echo off\n");
    return 1;
  }
  // The module's start-up banner follows the open and is answered by a second
  // echo-off; let that exchange finish so the test's replies end the log.
  Settle(800);
  window.ActionButtonWidget(zel::ActionButton::Test)->click();
  const bool tested = WaitUntil(
      [&] {
        const QByteArray& log = window.MonitorBytes();
        return log.contains(zel::texts::VerdictSignalNormal()) ||
               log.contains(zel::texts::VerdictSignalAbnormal()) ||
               log.contains(zel::texts::VerdictSimAbsent());
      },
      10000);
  if (!tested) {
    std::fprintf(stderr, "zelmoran-screenshot: the connection test did not finish\n");
    return 1;
  }
  Settle(300);

  bool saved = false;
  if (menu) {
    // A reply the module's table does not know, shown after a quiet second.
    window.ShowUnrecognisedBytes("\r\n+CME ERROR: 10\r\n");
    monitor->ContextMenu()->popup(monitor->mapToGlobal(QPoint(120, 150)));
    Settle(500);
    saved = QGuiApplication::primaryScreen()->grabWindow(0).save(output, "PNG");
    monitor->ContextMenu()->close();
  } else {
    saved = window.grab().save(output, "PNG");
  }
  window.close();  // releases the port, as the operator's close does
  app.Finish();
  if (!saved) {
    std::fprintf(stderr, "zelmoran-screenshot: cannot write %s\n", qPrintable(output));
    return 1;
  }
  std::printf("%s\n", qPrintable(output));
  return 0;
}
