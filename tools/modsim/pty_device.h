#pragma once
// The module's end of a pseudo-terminal. The host (the tool or a test) opens
// the slave path as if it were a serial device.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zel::modsim {

class PtyDevice {
 public:
  PtyDevice() = default;
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;
  ~PtyDevice();

  // A fresh master/slave pair; false with a reason on failure.
  bool Create(QString* error);
  // Closes the master: the slave path vanishes and the host sees a hang-up.
  void Destroy();

  bool IsCreated() const { return master_ >= 0; }
  int MasterFd() const { return master_; }
  const QByteArray& SlavePath() const { return slavePath_; }

  // Becomes readable when someone opens or closes the slave; -1 when the
  // system offers no such notice (then the caller re-checks on a timer).
  int OpenWatchFd() const { return watch_; }
  enum class HolderChange { Opened, Closed };
  // The opens and closes of the slave since the last call, in order.
  QList<HolderChange> ReadHolderChanges();

  // Whether some process holds the slave open. The master reports POLLHUP
  // for as long as nobody does (Create arranges that from the start).
  bool HostAttached() const;

  // The host's line discipline: raw once it has cleared ICANON and ECHO.
  bool HostLineIsRaw() const;
  // Whether the host's line sends what it receives straight back.
  bool HostLineEchoes() const;

 private:
  int master_ = -1;
  int watch_ = -1;
  QByteArray slavePath_;
};

}  // namespace zel::modsim
