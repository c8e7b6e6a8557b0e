#pragma once
// The simulated module's main loop: one poll() over the pty, standard input
// and the open notices, sleeping until something happens or a timer is due.

#include "tools/modsim/control_commands.h"
#include "tools/modsim/junk_bytes.h"
#include "tools/modsim/line_pacer.h"
#include "tools/modsim/module_line.h"
#include "tools/modsim/module_session.h"
#include "tools/modsim/pty_device.h"
#include "tools/modsim/replay_session.h"
#include "tools/modsim/sim_options.h"

#include <QByteArray>
#include <memory>

namespace zel::modsim {

class Simulator : public ModuleLine {
 public:
  explicit Simulator(const SimOptions& options);
  ~Simulator() override;

  // Prints the device path, then serves hosts until told to stop; the exit code.
  int Run();

  void Transmit(QByteArrayView bytes) override;
  void SetModuleRate(int bitsPerSecond) override;
  void HangUp() override { hangUpRequested_ = true; }
  void Restarted() override;
  void Event(QByteArrayView line) override;
  bool HostListening() const override;

 private:
  enum class BannerPhase { Idle, AwaitRawLine, Delay };

  void PollOnce();
  int PollTimeoutMs(qint64 nowUs) const;
  void FollowHolders(qint64 nowUs);
  void EndSession(qint64 nowUs);
  void OnHostOpened(qint64 nowUs);
  void OnHostClosed();
  void ReadFromHost(qint64 nowUs, bool drain);
  void Deliver(QByteArrayView bytes, qint64 nowUs);
  void FlushOutput();
  void FollowHostEcho(qint64 nowUs);
  void ServeBanner(qint64 nowUs);
  void SendBanner();
  void RunControl(const ControlCommand& command);
  void DropLine();

  const SimOptions& options_;
  PtyDevice device_;
  ModuleSession session_;
  std::unique_ptr<ReplaySession> replay_;  // --replay: the record's module instead of the session
  JunkBytes junk_;
  LinePacer pacer_;
  ControlInput control_;
  int moduleRate_;
  int recordFd_ = -1;
  bool attached_ = false;  // a host holds the slave and has a session
  int holders_ = 0;        // opens minus closes of the slave, as notified
  int hostSessions_ = 0;   // host sessions begun so far
  // Notices still to come for an open or a close that the master's hang-up
  // state showed first: they must not count a second time.
  int opensNoticedAhead_ = 0;
  int closesNoticedAhead_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  bool hangUpRequested_ = false;
  QByteArray output_;  // waiting for room in the pty, or for the host's line to stop echoing
  bool outputHeld_ = false;
  qint64 echoingSinceUs_ = -1;  // the host's line has echoed since then
  BannerPhase bannerPhase_ = BannerPhase::Idle;
  qint64 bannerDueUs_ = -1;
  qint64 bannerGiveUpUs_ = -1;
  qint64 readBlockedUntilUs_ = -1;  // --paced: no reading before this
};

}  // namespace zel::modsim
