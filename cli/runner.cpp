#include "cli/runner.h"

#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/port_logs.h"
#include "cli/port_thread.h"
#include "cli/reporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QPointer>

#include <memory>
#include <vector>

namespace zel::cli {

int RunJobOnPorts(const CommandLine& commandLine, FILE* out, FILE* err, bool errIsTerminal) {
  QStringList given;
  for (const PortRequest& port : commandLine.ports) given << port.given;
  Reporter reporter(given, commandLine.json, out, err, errIsTerminal);

  std::unique_ptr<PortLogs> logs;
  if (!commandLine.logDir.isEmpty()) {
    logs = std::make_unique<PortLogs>(commandLine.logDir, QDateTime::currentDateTime(), commandLine.ports, err);
    logs->Open();
  }

  // Events cross from the ports' threads to this one by queued calls, in
  // the order each port made them.
  Reporter* printer = &reporter;
  PortLogs* files = logs.get();
  const EventSink sink = [printer, files](const PortEvent& event) {
    QMetaObject::invokeMethod(
        printer,
        [printer, files, event] {
          if (files) files->Take(event);
          if (event.recordLine.isEmpty()) printer->Take(event);
        },
        Qt::QueuedConnection);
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
  if (logs && interrupted) logs->EndInterrupted(kInterrupted);
  const int code = interrupted ? kInterrupted : reporter.ExitCode();
  // A log that could not be written never hides a port's failure.
  if (code == kSucceeded && logs && !logs->AllWritten()) return kReportOrLogNotWritten;
  return code;
}

}  // namespace zel::cli
