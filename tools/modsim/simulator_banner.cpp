// The module's start-up announcement: the banner waits for the host to make
// its line raw, then for the module's start-up delay.

#include "tools/modsim/host_timing.h"
#include "tools/modsim/module_words.h"
#include "tools/modsim/simulator.h"

namespace zel::modsim {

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

}  // namespace zel::modsim
