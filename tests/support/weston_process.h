#pragma once
// A Wayland desktop of a test's own: Weston on its headless back end (no
// screen, no input devices), listening on a socket of its own name in a
// runtime folder of its own, so it never meets the desktop the test runs on.
// Its log records every protocol message between it and its clients, which
// tells from the compositor's side what a window did. Nothing here waits on a
// clock: how long the compositor takes to start and to end grows with the
// machine's load, and a compositor that hangs is ended by the test's limit.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace zel::test {

class WestonProcess {
 public:
  ~WestonProcess() { Stop(); }

  static QString Binary() { return QStandardPaths::findExecutable(QStringLiteral("weston")); }

  // Starts the compositor and waits until its socket takes clients.
  bool Start() {
    if (!runtime_.isValid()) return false;
    socket_ = QStringLiteral("zelmoran-test-%1").arg(::getpid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    process_.setProcessEnvironment(environment);
    process_.setProgram(Binary());
    process_.setArguments({QStringLiteral("--backend=headless-backend.so"),
                           QStringLiteral("--socket=") + socket_, QStringLiteral("--no-config"),
                           QStringLiteral("--idle-time=0"), QStringLiteral("--width=1024"),
                           QStringLiteral("--height=768"), QStringLiteral("--log=") + LogPath(),
                           QStringLiteral("--logger-scopes=log,proto")});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A test killed at its time limit must not leave its compositor running.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
    if (!process_.waitForStarted(-1)) return false;
    const QString socketPath = QDir(runtime_.path()).filePath(socket_);
    // Until the socket is there, or the compositor has given up.
    while (process_.state() == QProcess::Running) {
      if (QFileInfo::exists(socketPath)) return true;
      process_.waitForFinished(20);
    }
    return false;
  }

  // What a client needs in its environment to reach this compositor.
  QStringList ClientEnvironment() const {
    return {QStringLiteral("XDG_RUNTIME_DIR=") + runtime_.path(),
            QStringLiteral("WAYLAND_DISPLAY=") + socket_};
  }

  // Ends the compositor (it ends its own helper clients) and waits for it, so
  // its log is complete. Returns whether it ended on its own, as asked.
  bool Stop() {
    if (process_.state() == QProcess::NotRunning)
      return process_.exitStatus() == QProcess::NormalExit;
    process_.terminate();
    process_.waitForFinished(-1);
    return process_.exitStatus() == QProcess::NormalExit;
  }

  QByteArray Log() const {
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray Output() { return process_.readAll(); }

 private:
  QString LogPath() const { return QDir(runtime_.path()).filePath(QStringLiteral("weston.log")); }

  QTemporaryDir runtime_;  // mode 0700, as a runtime folder must be
  QString socket_;
  QProcess process_;
};

}  // namespace zel::test
