#include "tools/modsim/simulator.h"

#include "tools/modsim/event_log.h"
#include "tools/modsim/line_rate.h"
#include "tools/modsim/module_words.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zel::modsim {
namespace {

constexpr qint64 kRawLineCheckUs = 20'000;  // while waiting for the host to make the line raw
constexpr qint64 kRawLineGiveUpUs =
    1'000'000;  // a host that never does still gets its banner and words
constexpr qint64 kHostCheckUs = 1'000'000;  // re-check for a host in case an open notice was missed
constexpr qint64 kHostCheckNoWatchUs = 50'000;  // ... and when the system gives no open notices
constexpr qsizetype kMaxOutput = 1 << 20;       // a host that never reads loses what is beyond
constexpr qsizetype kMaxDrain = 1 << 20;        // what is still read once the host has gone

qint64 NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

Simulator::HostLine::HostLine(qint64 openedUs, bool announce) : echoingSinceUs(openedUs) {
  pacer.Reset(openedUs);
  // The host makes the line raw and discards pending input right after its
  // open; a banner (or a record's first words) sent before that is lost or
  // mangled by the cooked line.
  if (announce) {
    bannerPhase = BannerPhase::AwaitRawLine;
    bannerDueUs = openedUs;
    bannerGiveUpUs = openedUs + kRawLineGiveUpUs;
  }
}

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
    case HostPresence::Change::EndedLineTaken:
      break;  // unread bytes may be the next host's own
  }
  EndHostSession();
  // The line settings stay as the host left them, as a serial port's do (a
  // host that opens again at once may already have set its own), and so
  // does what it left unread: hosts discard pending input when they open.
  Event("close");
  if (options_.exitOnHangup) quit_ = true;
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

void Simulator::ServeBanner(qint64 nowUs) {
  HostLine& host = *host_;
  if (host.bannerPhase == BannerPhase::AwaitRawLine && nowUs >= host.bannerDueUs) {
    if ((device_.HostLineIsRaw() || nowUs >= host.bannerGiveUpUs) && replay_) {
      // The record's own pauses follow.
      host.bannerPhase = BannerPhase::Idle;
      replay_->LineReady(nowUs);
      return;
    }
    if (device_.HostLineIsRaw() || nowUs >= host.bannerGiveUpUs) {
      host.bannerPhase = BannerPhase::Delay;
      host.bannerDueUs = nowUs + qint64(options_.bannerDelayMs) * 1000;
    } else {
      host.bannerDueUs = nowUs + kRawLineCheckUs;
    }
  }
  if (host.bannerPhase == BannerPhase::Delay && nowUs >= host.bannerDueUs) {
    host.bannerPhase = BannerPhase::Idle;
    // The banner says the module has just started: whatever the host sent
    // before it (an echo-off, an upload start) found no module to take it.
    session_.Start();
    SendBanner();
  }
}

void Simulator::SendBanner() {
  const QByteArray lineEnd = words::kLineEnd.toByteArray();
  Transmit(lineEnd + words::kBanner.toByteArray() + lineEnd);
  Event("banner");
  if (options_.noise > 0) {
    Transmit(junk_.Next(options_.noise));
    Event("noise " + QByteArray::number(options_.noise));
  }
}

void Simulator::Restarted() {
  // Its banner, whatever the switches say of the banner on open; a banner
  // still waiting for the host's raw line is the same announcement.
  if (host_) host_->bannerPhase = BannerPhase::Idle;
  if (!options_.silent) SendBanner();
}

void Simulator::ReadFromHost(qint64 nowUs, bool drain) {
  char buffer[4096];
  qsizetype drained = 0;
  while (host_ && !hangUpRequested_) {
    size_t want = sizeof buffer;
    const bool paced = options_.paced && !drain;
    if (paced) {
      // The count may lag behind the read: the kernel hands the host's bytes
      // over a little later, so the read is bounded by the grant, and when
      // none are counted poll() says when they come.
      int available = 0;
      if (ioctl(device_.MasterFd(), FIONREAD, &available) != 0) available = LinePacer::kBurst;
      if (available <= 0) {
        host_->readBlockedUntilUs = -1;
        return;
      }
      const int hostRate = HostLineRate(device_.MasterFd());
      const int rate = hostRate > 0 ? hostRate : moduleRate_;
      const int allowed = host_->pacer.Grant(nowUs, rate, available);
      if (allowed == 0) {
        host_->readBlockedUntilUs = host_->pacer.ReadyAtUs(nowUs, rate, available);
        return;
      }
      want = std::min(want, size_t(allowed));
    }
    const ssize_t got = ::read(device_.MasterFd(), buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {  // EAGAIN: all read; EIO: the host has gone (POLLHUP follows)
      host_->readBlockedUntilUs = -1;
      return;
    }
    if (paced) host_->pacer.Spend(int(got));
    Deliver(QByteArrayView(buffer, got), nowUs);
    drained += got;
    if (drain && drained > kMaxDrain) return;
    // Unpaced, one read a wake-up keeps standard input and timers served.
    if (!options_.paced && !drain) return;
  }
}

void Simulator::Deliver(QByteArrayView bytes, qint64 nowUs) {
  if (recordFd_ >= 0) {
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(recordFd_, bytes.data() + done, size_t(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
  }
  // A record holds what the host received, garbled or not: no rates of our own.
  if (replay_) {
    replay_->Receive(bytes, nowUs);
    return;
  }
  // At another rate than the module's the bytes arrive as framing errors:
  // a module makes nothing of them.
  if (HostLineRate(device_.MasterFd()) != moduleRate_) {
    Event("ignored " + QByteArray::number(bytes.size()));
    return;
  }
  // A module still starting up, its banner not yet sent, takes nothing in:
  // it cannot answer a command and then announce that it has just started.
  if (host_->bannerPhase != BannerPhase::Idle) {
    Event("starting " + QByteArray::number(bytes.size()));
    return;
  }
  session_.Receive(bytes, nowUs);
}

void Simulator::Transmit(QByteArrayView bytes) {
  if (!host_ || bytes.isEmpty()) return;
  const int hostRate = HostLineRate(device_.MasterFd());
  const bool garbled = !replay_ && hostRate != moduleRate_;
  const QByteArray out =
      garbled ? Garble(junk_, bytes, hostRate, moduleRate_) : bytes.toByteArray();
  if (host_->output.size() + out.size() > kMaxOutput) return;
  host_->output += out;
  FlushOutput();
  if (garbled) Event("garbled " + QByteArray::number(out.size()));
}

// A host whose line echoes would send the module's words straight back as
// if it had written them: a host still setting up its line after the open,
// or one closing, whose serial library puts back the echoing line it found.
// Such words wait until the line stops echoing; a host that keeps it
// echoing (a plain terminal) gets them after a second all the same.
void Simulator::FollowHostEcho(qint64 nowUs) {
  if (!device_.HostLineEchoes()) {
    host_->echoingSinceUs = -1;
  } else if (host_->echoingSinceUs < 0) {
    host_->echoingSinceUs = nowUs;
  }
}

void Simulator::FlushOutput() {
  if (!host_ || host_->output.isEmpty()) return;
  HostLine& host = *host_;
  const qint64 nowUs = NowUs();
  FollowHostEcho(nowUs);
  host.outputHeld = host.echoingSinceUs >= 0 && nowUs - host.echoingSinceUs < kRawLineGiveUpUs;
  if (host.outputHeld) return;
  while (!host.output.isEmpty()) {
    const QByteArray& output = host.output;
    const ssize_t n = ::write(device_.MasterFd(), output.constData(), size_t(output.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // POLLOUT brings us back
    if (n <= 0) {
      host.output.clear();
      return;
    }
    host.output.remove(0, n);
  }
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
