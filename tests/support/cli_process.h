#pragma once
// Runs build/zelmoran-cli for a test and splits what it printed into lines
// (plain or JSON), one list per port. The lines of a --json run are also
// kept for the schema check (cli_json_lines.h).

#include "support/cli_json_lines.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace zel::test {

class CliProcess {
 public:
  ~CliProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

  static QString Binary() {
    QString dir = qEnvironmentVariable("ZEL_BUILD_DIR");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    return dir + QStringLiteral("/zelmoran-cli");
  }

  void Start(const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    process_.setProcessEnvironment(env);
    process_.setProgram(Binary());
    process_.setArguments(args);
    json_ = args.contains(QStringLiteral("--json"));
    process_.start();
  }

  // Runs to its end (at most `ms`); false when it did not end in time.
  bool Run(const QStringList& args, int ms = 30000) {
    Start(args);
    return Finish(ms);
  }
  bool Finish(int ms = 30000) {
    const bool ended = process_.waitForFinished(ms);
    Pump();
    err_ += process_.readAllStandardError();
    return ended && process_.exitStatus() == QProcess::NormalExit;
  }

  int ExitCode() const { return process_.exitCode(); }
  const QStringList& Lines() {
    Pump();
    return lines_;
  }
  QString Err() const { return QString::fromUtf8(err_); }
  QProcess& Process() { return process_; }

  // The lines printed for one port ("PORT: " taken off), in order.
  QStringList LinesOf(const QString& port) {
    QStringList mine;
    const QString prefix = port + QStringLiteral(": ");
    for (const QString& line : Lines()) {
      if (line.startsWith(prefix)) mine << line.mid(prefix.size());
    }
    return mine;
  }
  // The JSON objects printed for one port, in order; a line that is not
  // one JSON object is returned as an empty object.
  QList<QJsonObject> JsonOf(const QString& port) {
    QList<QJsonObject> mine;
    for (const QString& line : Lines()) {
      const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
      if (!doc.isObject()) {
        mine << QJsonObject();
        continue;
      }
      if (doc.object().value(QStringLiteral("port")).toString() == port) mine << doc.object();
    }
    return mine;
  }

  // Waits, dispatching events, until a printed line equals `line`.
  bool WaitForLine(const QString& line, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      if (Lines().contains(line)) return true;
      process_.waitForReadyRead(20);
    }
    return Lines().contains(line);
  }

 private:
  void Pump() {
    partial_ += process_.readAllStandardOutput();
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
      lines_ << QString::fromUtf8(partial_.left(nl));
      if (json_) PrintedJsonLines() << lines_.last();
      partial_.remove(0, nl + 1);
    }
  }

  QProcess process_;
  QByteArray partial_;
  QByteArray err_;
  QStringList lines_;
  bool json_ = false;
};

}  // namespace zel::test
