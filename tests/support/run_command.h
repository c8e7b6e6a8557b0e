#pragma once
// Runs a program to its end for a test and keeps what it printed. A hang is
// bounded by CTest's limit for the test, not by a wait of our own.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zel::test {

struct CommandResult {
  bool started = false;
  int exitCode = -1;
  bool crashed = false;
  QByteArray out;
  QByteArray err;
  bool Ok() const { return started && !crashed && exitCode == 0; }
  // For failure messages.
  QByteArray Summary() const {
    return "exit " + QByteArray::number(exitCode) + (crashed ? " (crashed)" : "") + "\nstdout:\n" +
           out + "\nstderr:\n" + err;
  }
};

// `extraEnv` entries ("NAME=value") are added to the test's own environment.
inline CommandResult RunCommand(const QString& program, const QStringList& args,
                                const QStringList& extraEnv = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& entry : extraEnv) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    env.insert(entry.left(eq), entry.mid(eq + 1));
  }
  process.setProcessEnvironment(env);
  process.start(program, args);
  CommandResult result;
  result.started = process.waitForStarted(-1);
  if (!result.started) {
    result.err = process.errorString().toUtf8();
    return result;
  }
  process.waitForFinished(-1);
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

// The build folder: CTest names it; run by hand, a test sits in its tests/.
inline QString BuildDir() {
  QString dir = qEnvironmentVariable("ZEL_BUILD_DIR");
  if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
  return dir;
}

inline QString SourceDir() { return qEnvironmentVariable("ZEL_SOURCE_DIR"); }

}  // namespace zel::test
