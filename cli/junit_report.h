#pragma once
// The run as a JUnit XML report, in the shape CI servers and test executives
// read (the shape ctest --output-junit writes): one testsuite for the run
// with its counts and time; one testcase per port, named by the port as
// given (with --repeat, one per port and round: "PORT round N"), with its
// time; a failure when the module answered with one, an error when the port
// could not be opened or was lost, a reply did not come, the input was bad
// or the run was interrupted, with the reason as its message; the module's
// identity as properties (--identify); the port's conversation as system-out.

#include "cli/port_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

namespace zel::cli {

class JunitReport {
 public:
  // `ports` as given; `suiteName` names the run ("zelmoran-cli check").
  JunitReport(QString suiteName, QStringList ports);

  // Main thread: every event, as the printer takes it.
  void Take(const PortEvent& event);

  // Writes the report to a temporary file in the folder of `path` and
  // renames it into place, so `path` holds the whole report or what it held
  // before. Empty on success; otherwise why it could not be written.
  QString Write(const QString& path) const;

 private:
  struct TestCase {
    int port = 0;
    int round = 0;        // 0 when the job is not repeated
    QStringList printed;  // the lines printed for it
    QByteArray record;    // its conversation record's entries, when the port keeps one
    bool ended = false;
    int exitCode = 0;
    QString reason;
    qint64 elapsedMs = 0;
    QString serial;  // empty without --identify
    QString revision;
  };

  TestCase& CaseFor(const PortEvent& event);
  QByteArray Xml() const;
  // The port's conversation in the round, for system-out: its record's
  // entries, or the lines printed for it where no record was kept.
  QString Conversation(const TestCase& testCase) const;

  const QString suiteName_;
  const QStringList ports_;
  const QDateTime started_;
  QElapsedTimer clock_;
  QList<TestCase> cases_;
  QList<qsizetype> current_;  // per port: its case under way in cases_, or -1
};

}  // namespace zel::cli
