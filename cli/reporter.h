#pragma once
// The main thread's printer: one line per event per port on stdout (plain
// "PORT: text", or one JSON object a line), upload progress on stderr when
// stderr is a terminal, and the exit code, the highest of the ports'.

#include "cli/port_event.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace zel::cli {

// An event as one plain line: "PORT: text"; a result reads "PORT: ok: reason"
// or "PORT: failed (code): reason", with "round N: " after the port when the
// job is repeated.
QString PlainLine(const QString& port, const PortEvent& event);

class Reporter : public QObject {
  Q_OBJECT
 public:
  Reporter(QStringList ports, bool json, FILE* out, FILE* err, bool errIsTerminal);

  // Main thread only.
  void Take(const PortEvent& event);
  // After an interrupt: nothing more is printed.
  void Silence() { silenced_ = true; }

  int ExitCode() const { return exitCode_; }
  int Finished() const { return finished_; }

  // A result for a port that never ran (bad input), so every port ends with one.
  void Refuse(int port, int exitCode, const QString& reason);

 private:
  void PrintLine(const PortEvent& event);
  void DrawProgress();
  void ClearProgress();

  const QStringList ports_;
  const bool json_;
  FILE* const out_;
  FILE* const err_;
  const bool errIsTerminal_;
  QList<QString> progress_;  // per port; empty when none is shown
  bool progressShown_ = false;
  bool silenced_ = false;
  int exitCode_ = 0;
  int finished_ = 0;
};

}  // namespace zel::cli
