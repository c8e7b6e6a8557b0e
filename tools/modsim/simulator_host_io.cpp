// The bytes between the module and the host: reading (paced like a serial
// line when asked), the record of what the host sent, and writing with the
// hold while the host's line still echoes.

#include "tools/modsim/host_timing.h"
#include "tools/modsim/line_rate.h"
#include "tools/modsim/simulator.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace zel::modsim {
namespace {

constexpr qsizetype kMaxOutput = 1 << 20;  // a host that never reads loses what is beyond
constexpr qsizetype kMaxDrain = 1 << 20;   // what is still read once the host has gone

}  // namespace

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

}  // namespace zel::modsim
