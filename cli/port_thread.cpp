#include "cli/port_thread.h"

#include "cli/round_summary.h"

#include <QMutexLocker>
#include <QTimer>

namespace zel::cli {

PortThread::PortThread(int index, PortRequest port, JobRequest job, EventSink sink)
    : index_(index), port_(std::move(port)), job_(std::move(job)), sink_(std::move(sink)) {}

void PortThread::RequestAbort() {
  QMutexLocker lock(&mutex_);
  abortRequested_ = true;
  if (job_running_) QMetaObject::invokeMethod(job_running_, &PortJob::Abort, Qt::QueuedConnection);
}

void PortThread::run() {
  RoundSummary rounds(index_, job_, sink_);
  for (int round = 1; round <= job_.Rounds(); ++round) {
    rounds.BeginRound(round);
    if (!RunRound(rounds.RoundSink())) return;  // interrupted: no summary
  }
  rounds.Summarize();
}

bool PortThread::RunRound(const EventSink& sink) {
  // Built here, so the serial port and its notifiers belong to this thread;
  // each round opens the port anew and closes it at its end.
  PortJob job(index_, port_, job_, sink);
  {
    QMutexLocker lock(&mutex_);
    if (abortRequested_) return false;
    job_running_ = &job;
  }
  QTimer::singleShot(0, &job, &PortJob::Start);
  // Returns once the job has ended and every wait nested below it unwound.
  exec();
  QMutexLocker lock(&mutex_);
  job_running_ = nullptr;
  return !abortRequested_;
}

}  // namespace zel::cli
