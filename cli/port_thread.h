#pragma once
// One port's thread: its own event loop, in which the port's whole job is
// built, run and destroyed (once per round), so a port's blocking writes
// never hold up another.

#include "cli/job_request.h"
#include "cli/port_job.h"
#include "cli/thread_wakeup.h"

#include <QThread>

#include <functional>
#include <mutex>

namespace zel::cli {

class PortThread : public QThread {
  Q_OBJECT
 public:
  // `ended` is called on the thread, after its last event.
  PortThread(int index, PortRequest port, JobRequest job, EventSink sink,
             std::function<void()> ended);

  // From any thread: end the job at once, writing nothing more.
  void RequestAbort();

 protected:
  void run() override;

 private:
  // One round of the job; false when it was interrupted.
  bool RunRound(const EventSink& sink);
  bool AbortRequested();

  const int index_;
  const PortRequest port_;
  const JobRequest job_;
  const EventSink sink_;
  const std::function<void()> ended_;
  PortJob* running_ = nullptr;  // this thread's only
  std::mutex mutex_;
  ThreadWakeup* abortWakeup_ = nullptr;  // guarded by mutex_; set while run() runs
  bool abortRequested_ = false;          // guarded by mutex_
};

}  // namespace zel::cli
