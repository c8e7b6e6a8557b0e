#include "cli/runner.h"

#include "cli/event_channel.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/junit_report.h"
#include "cli/port_logs.h"
#include "cli/port_thread.h"
#include "cli/record_book.h"
#include "cli/reporter.h"
#include "cli/results_store.h"

#include <QDateTime>
#include <QEventLoop>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace zel::cli {

int RunJobOnPorts(const CommandLine& commandLine, FILE* out, FILE* err, bool errIsTerminal) {
  QStringList given;
  for (const PortRequest& port : commandLine.ports) given << port.given;
  Reporter reporter(given, commandLine.json, out, err, errIsTerminal);
  std::optional<JunitReport> junit;
  if (!commandLine.junitPath.isEmpty()) {
    junit.emplace(QStringLiteral("zelmoran-cli ") + CommandWord(commandLine.job.command), given,
                  commandLine.job.repeat > 0);
  }
  // The records go to the store on a thread of their own, as each port's
  // round ends.
  std::unique_ptr<ResultsStore> writer;
  if (!commandLine.db.isEmpty()) writer = OpenResultsStore(commandLine.db, commandLine.spool, err);
  std::optional<RecordBook> book;
  if (junit || writer) {
    const RecordContext context{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                commandLine.station, commandLine.operatorName};
    book.emplace(context, commandLine.job, given,
                 [&junit, &writer](const records::UnitRecord& record, const QString& conversation) {
                   if (junit) junit->Add(record, conversation);
                   if (writer) writer->Put(record);
                 });
  }
  std::optional<PortLogs> logs;
  if (!commandLine.logDir.isEmpty()) {
    logs.emplace(commandLine.logDir, QDateTime::currentDateTime(), commandLine.ports, err);
    logs->Open();
  }

  QEventLoop loop;
  int running = int(commandLine.ports.size());
  // Events cross from the ports' threads to this one through the channel,
  // in the order each port made them.
  EventChannel channel(
      [&reporter, &book, &logs](const PortEvent& event) {
        if (logs) logs->Take(event);
        if (book) book->Take(event);
        // A record line prints nothing.
        if (event.recordLine.isEmpty()) reporter.Take(event);
      },
      [&running, &loop](int) {
        if (--running == 0) loop.quit();
      });
  // Upload progress is only ever drawn on a terminal; otherwise it stays on
  // its port's thread (up to a hundred events a port and upload).
  const EventSink sink = [&channel, errIsTerminal](const PortEvent& event) {
    if (event.progress && !errIsTerminal) return;
    channel.Post(event);
  };

  std::vector<std::unique_ptr<PortThread>> threads;
  threads.reserve(commandLine.ports.size());
  for (int i = 0; i < commandLine.ports.size(); ++i) {
    threads.push_back(std::make_unique<PortThread>(i, commandLine.ports.at(i), commandLine.job,
                                                   sink, [&channel, i] { channel.PortEnded(i); }));
  }

  bool interrupted = false;
  Interrupt interrupt;
  QObject::connect(&interrupt, &Interrupt::received, &loop, [&] {
    interrupted = true;
    // What the ports said before the interrupt is printed first: a round
    // that ended then is recorded, and its result is shown with it however
    // far the printing had fallen behind.
    channel.Deliver();
    reporter.Silence();
    for (auto& thread : threads) thread->RequestAbort();
  });

  for (auto& thread : threads) thread->start();
  if (running > 0) loop.exec();
  for (auto& thread : threads) thread->wait();
  // Nothing is posted after a port's end; this hands over what is still on its way.
  channel.Deliver();
  if (logs && interrupted) logs->EndInterrupted(kInterrupted);
  // Written after an interrupt too: the ports that had not ended as aborted.
  if (book && interrupted) book->EndInterrupted();
  const int runCode = interrupted ? int(kInterrupted) : reporter.ExitCode();
  // Neither a report nor a log that could not be written hides the run's result.
  bool written = !logs || logs->AllWritten();
  if (writer && writer->Finish() > 0) written = false;
  // Written after an interrupt too: the ports that ended keep their results.
  if (junit) {
    if (const QString problem = junit->Write(commandLine.junitPath); !problem.isEmpty()) {
      std::fprintf(err, "zelmoran-cli: the JUnit report %s was not written: %s\n",
                   qPrintable(commandLine.junitPath), qPrintable(problem));
      std::fflush(err);
      written = false;
    }
  }
  return written ? runCode : ExitCodeWithoutReport(runCode);
}

}  // namespace zel::cli
