#pragma once
// Runs build/zelmoran-modsim for a test: its pseudo-terminal path, its event
// lines, and stdin commands.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <sys/prctl.h>
#include <csignal>

namespace zel::test {

class ModsimProcess {
 public:
  ~ModsimProcess() { Stop(); }

  // CTest names the build folder; run by hand, a test sits in its tests/.
  static QString Binary() {
    QString dir = qEnvironmentVariable("ZEL_BUILD_DIR");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    return dir + QStringLiteral("/zelmoran-modsim");
  }

  // Starts the module and waits for its device path.
  bool Start(const QStringList& args = {}) {
    process_.setProgram(Binary());
    process_.setArguments(args);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test killed at its time limit must not leave its module running.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
      Pump();
      if (!lines_.isEmpty()) {
        device_ = QString::fromUtf8(lines_.takeFirst());
        return device_.startsWith(QLatin1String("/dev/"));
      }
      process_.waitForReadyRead(50);
    }
    return false;
  }

  QString Device() const { return device_; }
  QProcess& Process() { return process_; }

  // Every event line printed so far (after the device path).
  const QList<QByteArray>& Events() {
    Pump();
    return events_;
  }

  // Waits, dispatching the test's own events, for the next event line
  // starting with `prefix` and returns it; empty when none came in time.
  // Lines before it are passed over, later ones stay for the next wait.
  QByteArray NextEvent(QByteArrayView prefix, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
      Pump();
      for (qsizetype i = seen_; i < events_.size(); ++i) {
        if (events_[i].startsWith(prefix)) {
          seen_ = i + 1;
          return events_[i];
        }
      }
      if (deadline.hasExpired()) return {};
      QTest::qWait(5);
    }
  }
  bool WaitForEvent(QByteArrayView prefix, int timeoutMs = 5000) {
    return !NextEvent(prefix, timeoutMs).isEmpty();
  }

  void Command(QByteArrayView line) {
    process_.write(line.toByteArray() + '\n');
    process_.waitForBytesWritten(1000);
  }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(3000);
  }

 private:
  void Pump() {
    partial_ += process_.readAllStandardOutput();
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
      QByteArray line = partial_.left(nl);
      partial_.remove(0, nl + 1);
      if (device_.isEmpty() && lines_.isEmpty()) {
        lines_.append(line.trimmed());
      } else {
        events_.append(line.trimmed());
      }
    }
  }

  QProcess process_;
  QString device_;
  QByteArray partial_;
  QList<QByteArray> lines_;
  QList<QByteArray> events_;
  qsizetype seen_ = 0;
};

}  // namespace zel::test
