#pragma once
// The operator's interrupt (Ctrl+C; SIGINT and SIGTERM on Linux, the console's
// control events on Windows) as a Qt signal on the main thread. The system
// calls its handler where a Qt call is not safe (a signal handler, another
// thread), so the handler only passes the news on.

#include <QObject>

namespace zel::cli {

class Interrupt : public QObject {
  Q_OBJECT
 public:
  Interrupt();
  ~Interrupt() override;
  bool Armed() const { return armed_; }

 signals:
  void received();

 private:
  bool armed_ = false;
  QObject* watcher_ = nullptr;  // where the system has one: the notifier of the hand-over
};

}  // namespace zel::cli
