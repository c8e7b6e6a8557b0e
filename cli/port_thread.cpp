#include "cli/port_thread.h"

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
  // Built here, so the serial port and its notifiers belong to this thread.
  PortJob job(index_, port_, job_, sink_);
  {
    QMutexLocker lock(&mutex_);
    if (abortRequested_) return;
    job_running_ = &job;
  }
  QTimer::singleShot(0, &job, &PortJob::Start);
  // Returns once the job has ended and every wait nested below it unwound.
  exec();
  QMutexLocker lock(&mutex_);
  job_running_ = nullptr;
}

}  // namespace zel::cli
