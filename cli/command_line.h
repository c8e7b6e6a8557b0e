#pragma once
// The runner's command line: options, the command and its arguments, and
// every check of the input that must pass before any port is touched.

#include "cli/job_request.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zel::cli {

struct CommandLine {
  JobRequest job;
  QList<PortRequest> ports;
  bool json = false;
  QString junitPath;  // --junit FILE: the JUnit XML report; empty when not asked for
  // --log-dir: where each port's record of this run is written; empty: none.
  QString logDir;
  // --db URL: the results store; empty when not asked for. --spool PATH: where
  // records wait while it is away.
  QString db;
  QString spool;
  // --station ID (default: the host name), --operator NAME (default: the user).
  QString station;
  QString operatorName;
  // Asked for help or the version: print `text` to stdout, exit 0.
  bool informational = false;
  QString text;
  // Bad usage or input: print to stderr, exit 2, write to no port.
  QString error;
};

// `arguments` includes the program name, as QCoreApplication gives them.
CommandLine ParseCommandLine(const QStringList& arguments);

// The command's word on the command line: "check", "upload", ...
QString CommandWord(Command command);

// "COM3" (any case) names COM3; anything else is a device path.
PortRequest MapPort(const QString& given);

}  // namespace zel::cli
