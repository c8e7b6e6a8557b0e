// A Zelmoran instance for the fault suite: the whole tool, offscreen, that
// clicks its open/close button once it is up and then runs until it is
// killed. It prints "open" once COM1 is held, or "failed" and the open-failure
// box's reason (the box is dismissed, and the instance ends with 1).

#include "app/app.h"
#include "serial/serial_port.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  zel::App app;
  app.Show();

  // The failure box is modal and would wait for an operator forever.
  QTimer dismisser;
  QObject::connect(&dismisser, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    std::printf("failed %s\n", qPrintable(box->informativeText()));
    std::fflush(stdout);
    box->accept();
    QCoreApplication::exit(1);
  });
  dismisser.start(20);

  QTimer::singleShot(0, &app, [&app] {
    app.Window().ToggleButton()->click();
    if (app.Port().IsOpen()) {
      std::printf("open\n");
      std::fflush(stdout);
    }
  });
  const int code = QApplication::exec();
  app.Finish();
  return code;
}
