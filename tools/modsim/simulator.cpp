#include "tools/modsim/simulator.h"

#include "tools/modsim/event_log.h"
#include "tools/modsim/host_timing.h"
#include "tools/modsim/line_rate.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace zel::modsim {
namespace {

constexpr qint64 kHostCheckUs = 1'000'000;  // re-check for a host in case an open notice was missed
constexpr qint64 kHostCheckNoWatchUs = 50'000;  // ... and when the system gives no open notices

}  // namespace

Simulator::Simulator(const SimOptions& options)
    : options_(options),
      presence_([this] { return device_.HostAttached(); }),
      session_(options, *this),
      moduleRate_(options.rate) {}

Simulator::~Simulator() {
  if (recordFd_ >= 0) ::close(recordFd_);
}

int Simulator::Run() {
  if (!options_.record.isEmpty()) {
    recordFd_ =
        ::open(qPrintable(options_.record), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (recordFd_ < 0) {
      std::fprintf(stderr, "zelmoran-modsim: cannot open %s: %s\n", qPrintable(options_.record),
                   strerror(errno));
      return 1;
    }
  }
  QString error;
  if (!options_.replay.isEmpty()) {
    ReplayScript script;
    if (!LoadReplayScript(options_.replay, &script, &error)) {
      std::fprintf(stderr, "zelmoran-modsim: %s\n", qPrintable(error));
      return 2;
    }
    replay_ = std::make_unique<ReplaySession>(std::move(script), options_, *this);
  }
  if (!device_.Create(&error)) {
    std::fprintf(stderr, "zelmoran-modsim: %s\n", qPrintable(error));
    return 1;
  }
  PrintDevicePath(device_.SlavePath());
  while (!quit_) PollOnce();
  return exitCode_;
}

void Simulator::Event(QByteArrayView line) { PrintEvent(line); }

bool Simulator::HostListening() const {
  return host_ && !host_->outputHeld && device_.HostLineIsRaw() &&
         HostLineRate(device_.MasterFd()) == moduleRate_;
}

int Simulator::PollTimeoutMs(qint64 nowUs) const {
  qint64 due = LLONG_MAX;
  if (session_.NextDeadlineUs() >= 0) due = std::min(due, session_.NextDeadlineUs());
  if (replay_ && replay_->NextDeadlineUs() >= 0) due = std::min(due, replay_->NextDeadlineUs());
  if (host_) {
    if (host_->bannerPhase != BannerPhase::Idle) due = std::min(due, host_->bannerDueUs);
    if (host_->readBlockedUntilUs >= 0) due = std::min(due, host_->readBlockedUntilUs);
    if (host_->outputHeld) due = std::min(due, nowUs + kRawLineCheckUs);
  } else {
    due = std::min(due, nowUs + (device_.OpenWatchFd() >= 0 ? kHostCheckUs : kHostCheckNoWatchUs));
  }
  if (due == LLONG_MAX) return -1;
  // Round up: waking a hair early would only mean another pass.
  return int(std::clamp<qint64>((due - nowUs + 999) / 1000, 0, INT_MAX));
}

void Simulator::PollOnce() {
  qint64 now = NowUs();
  pollfd fds[3];
  int count = 0;
  int stdinIndex = -1;
  int watchIndex = -1;
  int masterIndex = -1;
  if (control_.IsOpen()) {
    stdinIndex = count;
    fds[count++] = {STDIN_FILENO, POLLIN, 0};
  }
  if (device_.OpenWatchFd() >= 0) {
    watchIndex = count;
    fds[count++] = {device_.OpenWatchFd(), POLLIN, 0};
  }
  // While nobody holds the slave the master reports POLLHUP without pause,
  // so it is watched only while a host is there.
  if (host_) {
    short events = 0;
    if (host_->readBlockedUntilUs < 0 || host_->readBlockedUntilUs <= now) events |= POLLIN;
    // Held output waits on the timer: the pty itself would be ready at once.
    if (!host_->output.isEmpty() && !host_->outputHeld) events |= POLLOUT;
    masterIndex = count;
    fds[count++] = {device_.MasterFd(), events, 0};
  }

  if (::poll(fds, nfds_t(count), PollTimeoutMs(now)) < 0 && errno != EINTR) {
    std::fprintf(stderr, "zelmoran-modsim: poll: %s\n", strerror(errno));
    quit_ = true;
    exitCode_ = 1;
    return;
  }
  now = NowUs();

  if (stdinIndex >= 0 && fds[stdinIndex].revents) {
    for (const ControlCommand& command : control_.Read()) RunControl(command);
  }
  if (watchIndex >= 0 && fds[watchIndex].revents && device_.IsCreated()) FollowNotices(now);

  if (host_ && masterIndex >= 0) {
    const short revents = fds[masterIndex].revents;
    if ((revents & POLLOUT) || host_->outputHeld) FlushOutput();
    const qint64 blockedUntilUs = host_->readBlockedUntilUs;
    if ((revents & POLLIN) || (blockedUntilUs >= 0 && now >= blockedUntilUs)) {
      ReadFromHost(now, false);
    }
    if (revents & (POLLHUP | POLLERR)) FollowPresence(presence_.HangUpShown(), now);
  }
  FollowPresence(presence_.LookForHost(), now);

  if (host_) {
    FollowHostEcho(now);
    ServeBanner(now);
  }
  session_.OnTime(now);
  if (replay_) replay_->OnTime(now);
  if (hangUpRequested_) DropLine();
}

void Simulator::FollowNotices(qint64 nowUs) {
  for (const PtyDevice::HolderChange change : device_.ReadHolderChanges()) {
    const bool opened = change == PtyDevice::HolderChange::Opened;
    FollowPresence(opened ? presence_.OpenNoticed() : presence_.CloseNoticed(), nowUs);
  }
}

void Simulator::FollowPresence(HostPresence::Change change, qint64 nowUs) {
  switch (change) {
    case HostPresence::Change::None:
      return;
    case HostPresence::Change::Began:
      BeginHostSession(nowUs);
      return;
    case HostPresence::Change::Ended:
      // What the leaving host wrote last still counts.
      ReadFromHost(nowUs, true);
      break;
    case HostPresence::Change::Reopened:
      break;  // unread bytes may be the next host's own
  }
  EndHostSession();
  // The line settings stay as the host left them, as a serial port's do (a
  // host that opens again at once may already have set its own), and so
  // does what it left unread: hosts discard pending input when they open.
  Event("close");
  if (options_.exitOnHangup) quit_ = true;
  if (change == HostPresence::Change::Reopened) BeginHostSession(nowUs);
}

void Simulator::BeginHostSession(qint64 nowUs) {
  host_.emplace(nowUs, (options_.banner && !options_.silent) || replay_);
  Event("open");
  session_.Open(presence_.SessionsBegun());
  if (replay_) replay_->HostOpened();
}

void Simulator::EndHostSession() {
  host_.reset();
  session_.Stop();
  if (replay_) replay_->HostClosed();
}

void Simulator::SetModuleRate(int bitsPerSecond) {
  moduleRate_ = bitsPerSecond;
  Event("rate " + QByteArray::number(bitsPerSecond));
}

void Simulator::DropLine() {
  hangUpRequested_ = false;
  Event("hangup");
  EndHostSession();
  device_.Destroy();
  presence_.Forget();
  if (options_.exitOnHangup) {
    quit_ = true;
    return;
  }
  // Like an adapter plugged in again: a new device (with a new path) to serve.
  QString error;
  if (!device_.Create(&error)) {
    std::fprintf(stderr, "zelmoran-modsim: %s\n", qPrintable(error));
    quit_ = true;
    exitCode_ = 1;
    return;
  }
  Event("device " + device_.SlavePath());
}

void Simulator::RunControl(const ControlCommand& command) {
  switch (command.kind) {
    case ControlCommand::Kind::Banner:
      SendBanner();
      break;
    case ControlCommand::Kind::Say:
      Transmit(command.text);
      Event("say " + QByteArray::number(command.text.size()));
      break;
    case ControlCommand::Kind::Noise:
      Transmit(junk_.Next(command.count));
      Event("noise " + QByteArray::number(command.count));
      break;
    case ControlCommand::Kind::HangUp:
      DropLine();
      break;
    case ControlCommand::Kind::Restart:
      if (host_) session_.Restart();
      break;
    case ControlCommand::Kind::Quit:
      quit_ = true;
      break;
    case ControlCommand::Kind::Invalid:
      break;
  }
}

}  // namespace zel::modsim
