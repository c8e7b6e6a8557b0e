#pragma once
// The host end of zelmoran-modsim's pty for its own tests: held the way a
// serial program holds it (raw, 8N1, a rate). The process itself is run by
// support/modsim_process.h.

#include <QByteArray>

namespace zel::test {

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
