// Cost of appending one logged line to the monitor, with the monitor empty
// and with it holding megabytes of log. Prints one figure per line:
//   µs/append when nearly empty, µs/append at 2 MB, their ratio, and the
//   time to fill the monitor to 2 MB.
// Runs the real window offscreen (QT_QPA_PLATFORM=offscreen when unset).
// Goals: an append at 2 MB costs at most 20 times one at the start, and at
// most 2 ms.

#include "bench/figure.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr qsizetype kFill = 2 << 20;
constexpr int kMeasured = 2000;

// One logged reply, as the dispatcher writes it.
QByteArray Line(int i) {
  return QByteArray("\r\nGPRS\xA3\xBA\r\n+CSQ: 23,99\r\n\r\nOK\r\n line ") + QByteArray::number(i);
}

double MicrosPerAppend(zel::ui::MainWindow& window, int first) {
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kMeasured; ++i) {
    window.AppendToMonitor(zel::MonitorEntry::Reply, Line(first + i));
    if (i % 50 == 0) QCoreApplication::processEvents();  // let it lay out and paint
  }
  QCoreApplication::processEvents();
  return clock.nsecsElapsed() / 1000.0 / kMeasured;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zel::ui::MainWindow window;
  window.show();
  QCoreApplication::processEvents();

  const double empty = MicrosPerAppend(window, 0);

  QElapsedTimer fill;
  fill.start();
  int i = kMeasured;
  while (window.MonitorBytes().size() < kFill) {
    window.AppendToMonitor(zel::MonitorEntry::Reply, Line(i++));
  }
  QCoreApplication::processEvents();
  const double fillSeconds = fill.nsecsElapsed() / 1e9;

  const double full = MicrosPerAppend(window, i);
  zel::bench::Figures f;
  const std::string filled = std::to_string(kFill >> 20) + " MB";
  f.Report("monitor append, nearly empty", empty, "us");
  f.Check("monitor append, at " + filled, full, "us", 1, zel::bench::Goal::AtMost, 2000);
  f.Check("monitor append, at " + filled + " / nearly empty", full / empty, "", 2,
          zel::bench::Goal::AtMost, 20);
  f.Report("monitor, filling to " + filled, fillSeconds, "s", 2);
  return f.ExitCode();
}
