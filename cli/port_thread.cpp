#include "cli/port_thread.h"

#include "cli/round_summary.h"

#include <QTimer>

namespace zel::cli {

PortThread::PortThread(int index, PortRequest port, JobRequest job, EventSink sink,
                       std::function<void()> ended)
    : index_(index),
      port_(std::move(port)),
      job_(std::move(job)),
      sink_(std::move(sink)),
      ended_(std::move(ended)) {}

void PortThread::RequestAbort() {
  std::lock_guard<std::mutex> lock(mutex_);
  abortRequested_ = true;
  if (abortWakeup_) abortWakeup_->Wake();
}

bool PortThread::AbortRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return abortRequested_;
}

void PortThread::run() {
  {
    // Built here, so that its notifier wakes this thread's loop.
    ThreadWakeup abort([this] {
      if (running_) running_->Abort();
    });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      abortWakeup_ = &abort;
    }
    RoundSummary rounds(index_, job_, sink_);
    bool interrupted = false;
    for (int round = 1; round <= job_.Rounds() && !interrupted; ++round) {
      rounds.BeginRound(round);
      interrupted = !RunRound(rounds.RoundSink());
    }
    if (!interrupted) rounds.Summarize();
    std::lock_guard<std::mutex> lock(mutex_);
    abortWakeup_ = nullptr;
  }
  ended_();
}

bool PortThread::RunRound(const EventSink& sink) {
  // Built here, so the serial port and its notifiers belong to this thread;
  // each round opens the port anew and closes it at its end.
  PortJob job(index_, port_, job_, sink);
  if (AbortRequested()) return false;
  running_ = &job;
  QTimer::singleShot(0, &job, &PortJob::Start);
  // Returns once the job has ended.
  exec();
  running_ = nullptr;
  return !AbortRequested();
}

}  // namespace zel::cli
