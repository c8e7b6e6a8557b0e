#pragma once
// SIGINT and SIGTERM as a Qt signal on the main thread (a self-pipe: the
// handler only writes one byte).

#include <QObject>

class QSocketNotifier;

namespace zel::cli {

class Interrupt : public QObject {
  Q_OBJECT
 public:
  Interrupt();
  ~Interrupt() override;
  bool Armed() const { return notifier_ != nullptr; }

 signals:
  void received();

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zel::cli
