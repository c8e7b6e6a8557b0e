// The installed window on a Wayland desktop, the default session of current
// Linux desktops. A headless Weston of the test's own stands in for the
// desktop; the program, installed into a scratch prefix, starts on Qt's
// Wayland platform. The compositor's protocol log shows the window mapped (its
// surface put on the output) with its caption and with the app id that names
// its desktop entry; the window probe clicks 帮助信息 (a headless Weston has
// no input devices to send a click of its own), the guide stands in the
// monitor, and the program ends with 0 once the window is closed.

#include "support/expected.h"
#include "support/run_command.h"
#include "support/weston_process.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace ex = zel::expected;
namespace in = zel::expected::installed;
using zel::test::RunCommand;
using zel::test::WestonProcess;

namespace {

bool WaylandPluginInstalled() {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
  return platforms.exists(QStringLiteral("libqwayland-generic.so"));
}

// What the compositor's protocol log says one client's top-level window did.
struct ToplevelRecord {
  QByteArray title;
  QByteArray appId;
  bool entered = false;  // its surface was put on an output: it is mapped
};

// Weston logs each request (rq) and event (ev) as
//   [time][proto] client 0x55d0e8 rq xdg_toplevel@14.set_title("caption")
// with object numbers of the client's own.
ToplevelRecord FindToplevel(const QByteArray& log, const QByteArray& title) {
  ToplevelRecord record;
  const QString text = QString::fromUtf8(log);
  const QRegularExpression titled(
      QStringLiteral("client (\\S+) rq xdg_toplevel@(\\d+)\\.set_title\\(\"%1\"\\)")
          .arg(QRegularExpression::escape(QString::fromUtf8(title))));
  const QRegularExpressionMatch match = titled.match(text);
  if (!match.hasMatch()) return record;
  record.title = title;
  const QString client = QRegularExpression::escape(match.captured(1));
  const QString toplevel = match.captured(2);

  const QRegularExpression appId(
      QStringLiteral("client %1 rq xdg_toplevel@%2\\.set_app_id\\(\"([^\"]*)\"\\)")
          .arg(client, toplevel));
  record.appId = appId.match(text).captured(1).toUtf8();

  const QRegularExpression role(
      QStringLiteral("client %1 rq xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@%2\\)")
          .arg(client, toplevel));
  const QString xdgSurface = role.match(text).captured(1);
  if (xdgSurface.isEmpty()) return record;
  const QRegularExpression surface(
      QStringLiteral(
          "client %1 rq xdg_wm_base@\\d+\\.get_xdg_surface\\(new id xdg_surface@%2, wl_surface@(\\d+)\\)")
          .arg(client, xdgSurface));
  const QString wlSurface = surface.match(text).captured(1);
  if (wlSurface.isEmpty()) return record;
  const QRegularExpression entered(
      QStringLiteral("client %1 ev wl_surface@%2\\.enter\\(wl_output@\\d+\\)")
          .arg(client, wlSurface));
  record.entered = entered.match(text).hasMatch();
  return record;
}

}  // namespace

class WaylandWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowMapsTakesAClickAndCloses();

 private:
  QTemporaryDir prefix_;
};

void WaylandWindowTest::initTestCase() {
  // A machine without them is no desktop session to check; scripts/deps.sh
  // installs both.
  if (WestonProcess::Binary().isEmpty()) QSKIP("weston is not installed");
  if (!WaylandPluginInstalled())
    QSKIP("Qt's Wayland platform plugin (qt6-wayland) is not installed");
  QVERIFY(prefix_.isValid());
  const auto installed =
      RunCommand(QStringLiteral("cmake"), {QStringLiteral("--install"), zel::test::BuildDir(),
                                           QStringLiteral("--prefix"), prefix_.path()});
  QVERIFY2(installed.Ok(), installed.Summary().constData());
}

void WaylandWindowTest::windowMapsTakesAClickAndCloses() {
  const QString program = QDir(prefix_.path()).filePath(in::kPrograms.first());
  QVERIFY(QFileInfo(program).isExecutable());
  const QString probe = zel::test::BuildDir() + QStringLiteral("/tests/libzel-window-probe.so");
  QVERIFY(QFileInfo::exists(probe));

  WestonProcess weston;
  QVERIFY2(weston.Start(), weston.Output().constData());

  QStringList environment = weston.ClientEnvironment();
  environment << QStringLiteral("QT_QPA_PLATFORM=wayland") << QStringLiteral("LD_PRELOAD=") + probe
              << QStringLiteral("ZEL_PROBE_CLICK=") + ex::Shown(ex::CaptionHelp())
              << QStringLiteral("ZEL_PROBE_SHOW=编辑框_监测")
              // The probe, loaded first, comes before a sanitizer's runtime.
              << QStringLiteral("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0");
  const auto result = RunCommand(program, {}, environment);

  const bool westonEnded = weston.Stop();
  const QByteArray log = weston.Log();
  QVERIFY2(result.Ok(), result.Summary().constData());
  QVERIFY2(westonEnded, weston.Output().constData());

  // The window's own account: its caption, the click, the guide in the monitor.
  const QByteArray guide =
      ex::Shown(ex::HelpText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
  QCOMPARE(result.out, in::kProbeWindowLine + "clicked: " + ex::Shown(ex::CaptionHelp()).toUtf8() +
                           "\nshown: " + guide.toPercentEncoding() + '\n');

  // The compositor's account.
  const ToplevelRecord toplevel = FindToplevel(log, in::kName.toUtf8());
  QVERIFY2(toplevel.title == in::kName.toUtf8(), log.right(4000).constData());
  QVERIFY2(toplevel.entered, "the window's surface was never put on the output");
  QCOMPARE(toplevel.appId, QFileInfo(in::kDesktopEntry).completeBaseName().toUtf8());
}

QTEST_GUILESS_MAIN(WaylandWindowTest)
#include "test_wayland_window.moc"
