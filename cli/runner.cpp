#include "cli/runner.h"

#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/junit_report.h"
#include "cli/port_thread.h"
#include "cli/reporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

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
    junit.emplace(QStringLiteral("zelmoran-cli ") + CommandWord(commandLine.job.command), given);
  }

  // Events cross from the ports' threads to this one by queued calls, in
  // the order each port made them.
  Reporter* printer = &reporter;
  JunitReport* report = junit ? &*junit : nullptr;
  const EventSink sink = [printer, report](const PortEvent& event) {
    QMetaObject::invokeMethod(printer, [printer, report, event] {
      printer->Take(event);
      if (report) report->Take(event);
    }, Qt::QueuedConnection);
  };

  QEventLoop loop;
  std::vector<std::unique_ptr<PortThread>> threads;
  int running = 0;
  for (int i = 0; i < commandLine.ports.size(); ++i) {
    auto thread = std::make_unique<PortThread>(i, commandLine.ports.at(i), commandLine.job, sink);
    QObject::connect(thread.get(), &QThread::finished, &loop, [&running, &loop] {
      if (--running == 0) loop.quit();
    }, Qt::QueuedConnection);
    threads.push_back(std::move(thread));
  }

  bool interrupted = false;
  Interrupt interrupt;
  QObject::connect(&interrupt, &Interrupt::received, &loop, [&] {
    interrupted = true;
    reporter.Silence();
    for (auto& thread : threads) thread->RequestAbort();
  });

  for (auto& thread : threads) {
    ++running;
    thread->start();
  }
  if (running > 0) loop.exec();
  for (auto& thread : threads) thread->wait();
  // Events still queued (none after the finished notices) are printed.
  QCoreApplication::sendPostedEvents(&reporter);
  const int runCode = interrupted ? int(kInterrupted) : reporter.ExitCode();
  if (!junit) return runCode;
  // Written after an interrupt too: the ports that ended keep their results.
  if (const QString problem = junit->Write(commandLine.junitPath); !problem.isEmpty()) {
    std::fprintf(err, "zelmoran-cli: the JUnit report %s was not written: %s\n",
                 qPrintable(commandLine.junitPath), qPrintable(problem));
    std::fflush(err);
    return ExitCodeWithoutReport(runCode);
  }
  return runCode;
}

}  // namespace zel::cli
