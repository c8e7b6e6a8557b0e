#pragma once
// The Windows programs under Wine for a test: a scratch Wine prefix, a
// virtual X display for the window, and Wine's COM ports pointed at the
// simulated module's pseudo-terminals.
//
// Wine maps COMn from its registry (HKLM\Software\Wine\Ports), because its
// mount manager rewrites dosdevices/comN at every start; so a port is set
// there and the wineserver restarted before a program opens it. A fresh
// prefix maps COM1 to /dev/ttyS0, which can hang an open for minutes, so no
// program runs before COM1 is pointed at the module.

#include "support/run_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <csignal>

namespace zel::test {

class WineRig {
 public:
  ~WineRig() {
    if (!prefix_.isEmpty()) RunCommand(QStringLiteral("wineserver"), {"-k"}, EnvEntries());
    if (xvfb_.state() != QProcess::NotRunning) {
      xvfb_.kill();
      xvfb_.waitForFinished(3000);
    }
  }

  // The cross-built programs' folder (scripts/windows-build.sh), as CMake
  // gave it to the test.
  static QString WindowsBuildDir() { return qEnvironmentVariable("ZEL_WINDOWS_BUILD_DIR"); }

  // Why the Windows programs cannot be tested here; empty when they can.
  static QString Missing() {
    const QString dir = WindowsBuildDir();
    if (dir.isEmpty() || !QFileInfo::exists(dir + QStringLiteral("/zelmoran.exe"))) {
      return QStringLiteral(
                 "the Windows programs are not built in %1: scripts/windows-build.sh builds them "
                 "(and the cross-built Qt they need, once, with scripts/windows-qt.sh)")
          .arg(dir.isEmpty() ? QStringLiteral("(no folder given)") : dir);
    }
    for (const char* tool : {"wine", "wineserver", "Xvfb"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
        return QStringLiteral("%1 is not installed: scripts/deps-windows.sh installs it")
            .arg(QString::fromLatin1(tool));
      }
    }
    return {};
  }

  // A virtual display and a new prefix; false with Error() set when either
  // could not be made.
  bool Start() {
    if (!dir_.isValid()) return Fail("no scratch folder");
    xvfb_.setProgram(QStringLiteral("Xvfb"));
    xvfb_.setArguments({"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb_.start();
    if (!xvfb_.waitForStarted(5000)) return Fail("Xvfb did not start");
    while (!xvfb_.canReadLine()) {
      if (!xvfb_.waitForReadyRead(20000)) return Fail("Xvfb named no display");
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine().trimmed());
    prefix_ = dir_.filePath(QStringLiteral("prefix"));
    const CommandResult boot = RunCommand(QStringLiteral("wineboot"), {"-i"}, EnvEntries());
    if (!boot.Ok()) return Fail("wineboot -i failed: " + boot.Summary());
    // A new prefix on a Linux host has no Windows dialog face: Qt asks for
    // "MS Shell Dlg", which Wine does not list, and falls back to the first
    // host face it finds (here a math face whose glyph boxes are so tall that
    // a 20-pixel line edit draws no text at all). Windows in Chinese draws it
    // in a CJK face; the one the tool's packages install stands in for it.
    const CommandResult face =
        Wine({"reg", "add", "HKCU\\Software\\Wine\\Fonts\\Replacements", "/v", "MS Shell Dlg", "/t",
              "REG_SZ", "/d", "WenQuanYi Micro Hei", "/f"});
    if (!face.Ok()) return Fail("reg add failed: " + face.Summary());
    return Settle();
  }

  // The zip a user downloads, unpacked into the scratch folder as a user
  // unpacks it, with the window's driver for the tests put beside its
  // programs: the programs' folder, or empty with Error() set.
  QString UnpackPrograms() {
    const QDir build(WindowsBuildDir());
    const QStringList zips = build.entryList({"zelmoran-*-windows-x64.zip"}, QDir::Files);
    if (zips.size() != 1) {
      Fail("not one zip in " + build.path().toUtf8() + ": " + zips.join(' ').toUtf8());
      return {};
    }
    const QString into = dir_.filePath(QStringLiteral("unpacked"));
    QDir().mkpath(into);
    const CommandResult unzip =
        RunCommand(QStringLiteral("cmake"),
                   {"-E", "chdir", into, "cmake", "-E", "tar", "xf", build.filePath(zips.first())});
    if (!unzip.Ok()) {
      Fail("the zip did not unpack: " + unzip.Summary());
      return {};
    }
    const QString programs = into + QLatin1Char('/') + QFileInfo(zips.first()).completeBaseName();
    const QString road = QStringLiteral("/zelmoran-road.exe");
    if (!QFile::copy(build.path() + road, programs + road)) {
      Fail("zelmoran-road.exe is not in " + build.path().toUtf8());
      return {};
    }
    return programs;
  }

  // Points Wine's COMn at `device` and restarts the wineserver so the next
  // program sees it.
  bool MapCom(int n, const QString& device) {
    const CommandResult set =
        Wine({"reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", QStringLiteral("COM%1").arg(n),
              "/t", "REG_SZ", "/d", device, "/f"});
    if (!set.Ok()) return Fail("reg add failed: " + set.Summary());
    RunCommand(QStringLiteral("wineserver"), {"-k"}, EnvEntries());
    return Settle();
  }

  // Runs `args` (a Windows program and its arguments) under Wine to its end.
  CommandResult Wine(const QStringList& args) const {
    return RunCommand(QStringLiteral("wine"), args, EnvEntries());
  }
  // The same, started and left running (a window the test closes itself).
  void Start(QProcess& process, const QStringList& args) const {
    process.setProcessEnvironment(Environment());
    process.start(QStringLiteral("wine"), args);
  }

  // How a Windows program names a file of this machine.
  static QString WindowsPath(const QString& path) {
    return QStringLiteral("Z:") + QDir::toNativeSeparators(path).replace('/', '\\');
  }
  QString Prefix() const { return prefix_; }
  QString Display() const { return display_; }
  QString Folder(const QString& name) const { return dir_.filePath(name); }
  QByteArray Error() const { return error_; }

  // Whether a window captioned `caption` is shown on the display (xwininfo
  // finds it by its name, as Wine gave the Windows caption to X, and says
  // it is viewable).
  bool WindowShown(const QString& caption) const {
    const CommandResult info =
        RunCommand(QStringLiteral("xwininfo"), {"-name", caption}, EnvEntries());
    return info.Ok() && info.out.contains("Map State: IsViewable");
  }
  // Keeps the wineserver running between programs, as a warm Wine has it.
  void KeepServer() const { RunCommand(QStringLiteral("wineserver"), {"-p"}, EnvEntries()); }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : EnvEntries()) {
      const qsizetype eq = entry.indexOf(QLatin1Char('='));
      env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return env;
  }

 private:
  QStringList EnvEntries() const {
    QStringList entries{"WINEPREFIX=" + prefix_, "DISPLAY=" + display_,
                        // No downloads of .NET or a browser engine for a new prefix.
                        "WINEDLLOVERRIDES=mscoree,mshtml=",
                        // Arguments and file names cross into Windows as UTF-8.
                        "LC_ALL=C.UTF-8",
                        // The Windows Qt shows its windows on Wine's display,
                        // whatever display the test's own Qt uses.
                        "QT_QPA_PLATFORM=windows"};
    // A trace of the Windows calls when asked for (WINEDEBUG=+comm,+file ...).
    entries << "WINEDEBUG=" + (qEnvironmentVariableIsSet("ZEL_WINEDEBUG")
                                   ? qEnvironmentVariable("ZEL_WINEDEBUG")
                                   : QStringLiteral("-all"));
    return entries;
  }
  // Waits until the wineserver has ended, so the next start reads the registry afresh.
  bool Settle() {
    RunCommand(QStringLiteral("wineserver"), {"-w"}, EnvEntries());
    return true;
  }
  bool Fail(const QByteArray& why) {
    error_ = why;
    return false;
  }

  QTemporaryDir dir_;
  QProcess xvfb_;
  QString prefix_;
  QString display_;
  QByteArray error_;
};

}  // namespace zel::test
