// Start-up of the Windows program under Wine: the time from starting
// `wine zelmoran.exe` to its window mapped on a virtual display, with Wine
// warm (a prefix made, its server kept running, a program run before), for
// the first start of the tool and as the median of several more. X tells
// when the window is mapped (an event, watched with xev), so nothing polls
// the display while the program starts.
// Needs the cross-built programs (ZEL_WINDOWS_BUILD_DIR, scripts/windows-build.sh).

#include "bench/figure.h"
#include "support/expected.h"
#include "support/wine_rig.h"
#include "support/x_map_watch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

using zel::bench::Figures;
using zel::bench::Goal;
using zel::test::WineRig;
using zel::test::XMapWatch;

namespace {

constexpr int kStarts = 5;
constexpr int kShownTimeoutMs = 30000;

double StartOnce(const WineRig& wine, XMapWatch& maps, const QString& program,
                 const QString& caption) {
  maps.Drain();
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  wine.Start(process, {program});
  if (!process.waitForStarted(10000)) Figures::Fail("wine did not start");
  const qint64 shownNs = maps.NextMapped(caption, clock, kShownTimeoutMs);
  process.kill();
  process.waitForFinished(5000);
  if (shownNs < 0) Figures::Fail("the window was not shown within 30 s");
  return double(shownNs) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QString missing = WineRig::Missing();
  if (!missing.isEmpty()) Figures::Fail(missing.toStdString());
  WineRig wine;
  if (!wine.Start()) Figures::Fail(wine.Error().toStdString());
  // Listening long before the first start (the warming below takes seconds).
  XMapWatch maps;
  if (!maps.Start(wine.Display())) Figures::Fail("xev did not start");
  wine.KeepServer();
  // Wine warm: its server up and its own DLLs read once.
  if (!wine.Wine({"cmd", "/c", "exit"}).Ok()) Figures::Fail("wine cmd did not run");

  const QString programs = wine.UnpackPrograms();
  if (programs.isEmpty()) Figures::Fail(wine.Error().toStdString());
  const QString program = WineRig::WindowsPath(programs + QStringLiteral("/zelmoran.exe"));
  const QString caption = zel::expected::Shown(zel::expected::WindowCaption());
  const double first = StartOnce(wine, maps, program, caption);
  std::vector<double> shown;
  for (int i = 0; i < kStarts; ++i) shown.push_back(StartOnce(wine, maps, program, caption));
  std::sort(shown.begin(), shown.end());

  Figures f;
  const std::string name = "start-up under Wine, start to window mapped (Xvfb)";
  f.Check(name + ", first start, Wine warm", first, "ms", 0, Goal::AtMost, 1000);
  f.Report(name + ", median of " + std::to_string(kStarts), shown[shown.size() / 2], "ms", 0);
  return f.ExitCode();
}
