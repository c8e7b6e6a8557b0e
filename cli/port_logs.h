#pragma once
// The runner's log files (--log-dir): each port's conversation record of one
// run, in a file of its own named by the run's start and the port. Every
// line is written the moment the main thread has it, so whatever ends the
// run (a crash, SIGINT) leaves what came before in the file. A file that
// cannot be made or written is said on standard error, naming it and why;
// AllWritten() then tells the exit code. Main thread only.

#include "cli/job_request.h"
#include "cli/port_event.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdio>
#include <memory>
#include <vector>

namespace zel::cli {

class PortLogs {
 public:
  PortLogs(QString folder, QDateTime started, const QList<PortRequest>& ports, FILE* err);

  // Makes the folder if need be, and each port's file with the record's
  // first lines. Before any port starts.
  void Open();
  // A record line goes to its port's file; a result marks the port done.
  void Take(const PortEvent& event);
  // The run was interrupted: each port that has no result gets one.
  void EndInterrupted(int exitCode);

  bool AllWritten() const { return allWritten_; }
  // The file of port `index` (empty when it could not be made).
  QString PathOf(int index) const;

  // "<yyyyMMdd-HHmmss.zzz>_<port>.log", the port as given, made safe for a
  // file name: a device path loses its first slash, and every character but
  // letters, digits, '.', '-' and '_' becomes '_' ("/dev/ttyUSB0" gives
  // "dev_ttyUSB0").
  static QString FileName(const QDateTime& started, const QString& port);

 private:
  struct Log {
    QString given;
    QString device;
    QString path;
    std::unique_ptr<QFile> file;  // null once it failed, or when it could not be made
    bool finished = false;
  };

  bool MakeFolder();
  void OpenLog(Log& log);
  void Write(Log& log, const QByteArray& line);
  void Fail(Log& log, const QString& what, const QString& reason);

  const QString folder_;
  const QDateTime started_;
  FILE* const err_;
  std::vector<Log> logs_;
  bool allWritten_ = true;
};

}  // namespace zel::cli
