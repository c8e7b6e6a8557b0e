#pragma once
// The simulated module's main loop: one poll() over the pty, standard input
// and the open notices, sleeping until something happens or a timer is due.

#include "tools/modsim/control_commands.h"
#include "tools/modsim/host_presence.h"
#include "tools/modsim/junk_bytes.h"
#include "tools/modsim/line_pacer.h"
#include "tools/modsim/module_line.h"
#include "tools/modsim/module_session.h"
#include "tools/modsim/pty_device.h"
#include "tools/modsim/replay_session.h"
#include "tools/modsim/sim_options.h"

#include <QByteArray>
#include <memory>
#include <optional>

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

  // The line as one host's session has it: made fresh when a session
  // begins and dropped when it ends, so nothing of one host's line reaches
  // the next.
  struct HostLine {
    HostLine(qint64 openedUs, bool announce);

    QByteArray output;  // waiting for room in the pty, or for the host's line to stop echoing
    bool outputHeld = false;
    qint64 echoingSinceUs;  // the host's line has echoed since then; -1 when it does not
    // The banner (or a record's first words) waits for the host to make its
    // line raw, then for the module's start-up delay.
    BannerPhase bannerPhase = BannerPhase::Idle;
    qint64 bannerDueUs = -1;
    qint64 bannerGiveUpUs = -1;
    qint64 readBlockedUntilUs = -1;  // --paced: no reading before this
    LinePacer pacer;
  };

  void PollOnce();
  int PollTimeoutMs(qint64 nowUs) const;
  void FollowNotices(qint64 nowUs);
  void FollowPresence(HostPresence::Change change, qint64 nowUs);
  // Every per-host part at once: the line here, the module session's
  // opening, the replay's.
  void BeginHostSession(qint64 nowUs);
  void EndHostSession();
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
  HostPresence presence_;
  ModuleSession session_;
  std::unique_ptr<ReplaySession> replay_;  // --replay: the record's module instead of the session
  JunkBytes junk_;
  ControlInput control_;
  int moduleRate_;
  int recordFd_ = -1;
  // The host being served, from the session's beginning to its end as
  // presence_ tells them (past presence_'s end only while the leaving
  // host's last bytes are read).
  std::optional<HostLine> host_;
  bool quit_ = false;
  int exitCode_ = 0;
  bool hangUpRequested_ = false;
};

}  // namespace zel::modsim
