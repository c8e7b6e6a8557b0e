// Start-up of the Windows program under Wine: the time from starting
// `wine zelmoran.exe` to its window shown on a virtual display, with Wine
// warm (a prefix made, its server kept running, a program run before), for
// the first start of the tool and as the median of several more. The window
// counts as shown once X reports it viewable under its caption, polled
// every few milliseconds with xwininfo (the figure is that much coarser).
// Needs the cross-built programs (ZEL_WINDOWS_BUILD_DIR, scripts/windows-build.sh).

#include "bench/figure.h"
#include "support/expected.h"
#include "support/wine_rig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <vector>

using zel::bench::Figures;
using zel::bench::Goal;
using zel::test::WineRig;

namespace {

constexpr int kStarts = 5;
constexpr int kShownTimeoutMs = 30000;

double StartOnce(const WineRig& wine, const QString& program, const QString& caption) {
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  wine.Start(process, {program});
  if (!process.waitForStarted(10000)) Figures::Fail("wine did not start");
  double shownMs = -1;
  while (clock.elapsed() < kShownTimeoutMs) {
    if (wine.WindowShown(caption)) {
      shownMs = double(clock.nsecsElapsed()) / 1e6;
      break;
    }
    QThread::msleep(5);
  }
  process.kill();
  process.waitForFinished(5000);
  if (shownMs < 0) Figures::Fail("the window was not shown within 30 s");
  return shownMs;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QString missing = WineRig::Missing();
  if (!missing.isEmpty()) Figures::Fail(missing.toStdString());
  WineRig wine;
  if (!wine.Start()) Figures::Fail(wine.Error().toStdString());
  wine.KeepServer();
  // Wine warm: its server up and its own DLLs read once.
  if (!wine.Wine({"cmd", "/c", "exit"}).Ok()) Figures::Fail("wine cmd did not run");

  const QString programs = wine.UnpackPrograms();
  if (programs.isEmpty()) Figures::Fail(wine.Error().toStdString());
  const QString program = WineRig::WindowsPath(programs + QStringLiteral("/zelmoran.exe"));
  const QString caption = zel::expected::Shown(zel::expected::WindowCaption());
  const double first = StartOnce(wine, program, caption);
  std::vector<double> shown;
  for (int i = 0; i < kStarts; ++i) shown.push_back(StartOnce(wine, program, caption));
  std::sort(shown.begin(), shown.end());

  Figures f;
  const std::string name = "start-up under Wine, start to window shown (Xvfb)";
  f.Check(name + ", first start, Wine warm", first, "ms", 0, Goal::AtMost, 1000);
  f.Report(name + ", median of " + std::to_string(kStarts), shown[shown.size() / 2], "ms", 0);
  return f.ExitCode();
}
