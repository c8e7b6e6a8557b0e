#pragma once
// Drives zelmoran-modsim from a test: the process with its event lines, and
// a host that holds the pty the way a serial program does (raw, 8N1, a rate).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace zel::test {

class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess();

  // Starts the simulator and reads the device path from its first line.
  bool Start(const QStringList& arguments);
  const QByteArray& DevicePath() const { return path_; }

  // The first event line starting with `prefix` (later lines stay queued,
  // earlier ones are dropped); empty when none came in time.
  QByteArray WaitForEvent(QByteArrayView prefix, int timeoutMs = 3000);
  // One command line on the simulator's standard input.
  void Command(QByteArrayView line);

 private:
  QProcess process_;
  QByteArray path_;
  QList<QByteArray> events_;
};

class PtyHost {
 public:
  PtyHost() = default;
  PtyHost(const PtyHost&) = delete;
  PtyHost& operator=(const PtyHost&) = delete;
  ~PtyHost() { Close(); }

  // Opens like a serial program: raw, 8N1 at `rate`, pending input discarded.
  // With `raw` false the line is left cooked until SetRate.
  bool Open(const QByteArray& path, int rate, bool raw = true);
  bool SetRate(int rate);
  void Close();

  bool Write(QByteArrayView bytes);
  // Reads until what has arrived contains `expected` or the time is up; all
  // bytes read are returned (and forgotten).
  QByteArray ReadUntil(QByteArrayView expected, int timeoutMs = 2000);
  // Reads until `count` bytes have arrived or the time is up.
  QByteArray ReadCount(qsizetype count, int timeoutMs = 2000);
  // Everything that arrives until the line has been quiet for `quietMs`.
  QByteArray Drain(int quietMs = 50);
  // True when the device hangs up (POLLHUP) within the time.
  bool WaitForHangUp(int timeoutMs);
  int Fd() const { return fd_; }

 private:
  // False once the device has hung up.
  bool ReadSome(int timeoutMs);
  int fd_ = -1;
  QByteArray received_;
};

}  // namespace zel::test
