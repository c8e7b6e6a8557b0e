// zelmoran-screenshot: drives the real window through one connection test
// and saves a picture of it. Usage: zelmoran-screenshot OUTPUT.png
// COM1 must point at a module (ZELMORAN_COM1, e.g. the simulated one).

#include "app/app.h"
#include "link/texts.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelmoran-screenshot OUTPUT.png\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);

  zel::App app;
  zel::ui::MainWindow& window = app.Window();
  app.Show();
  Settle(300);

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

  const bool saved = window.grab().save(output, "PNG");
  window.close();  // releases the port, as the operator's close does
  app.Finish();
  if (!saved) {
    std::fprintf(stderr, "zelmoran-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
