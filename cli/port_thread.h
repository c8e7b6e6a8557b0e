#pragma once
// One port's thread: its own event loop, in which the port's whole job is
// built, run and destroyed (once per round), so the dialogue's nested waits
// on one port never hold up another.

#include "cli/job_request.h"
#include "cli/port_job.h"

#include <QMutex>
#include <QThread>

namespace zel::cli {

class PortThread : public QThread {
  Q_OBJECT
 public:
  PortThread(int index, PortRequest port, JobRequest job, EventSink sink);

  // From any thread: end the job at once, writing nothing more.
  void RequestAbort();

 protected:
  void run() override;

 private:
  // One round of the job; false when it was interrupted.
  bool RunRound(const EventSink& sink);

  const int index_;
  const PortRequest port_;
  const JobRequest job_;
  const EventSink sink_;
  QMutex mutex_;
  PortJob* job_running_ = nullptr;  // guarded by mutex_
  bool abortRequested_ = false;     // guarded by mutex_
};

}  // namespace zel::cli
