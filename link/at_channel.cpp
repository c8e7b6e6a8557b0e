#include "link/at_channel.h"

#include "link/conversation_recorder.h"
#include "link/dialogue_presenter.h"
#include "link/text_ops.h"
#include "link/texts.h"

#include <algorithm>
#include <utility>

namespace zel {

namespace {

constexpr qint64 kQuietReportMs = 1000;

}  // namespace

AtChannel::AtChannel(ModulePort& port, DialoguePresenter& presenter)
    : port_(port), presenter_(presenter) {
  timer_.setSingleShot(true);
  // "No reply within 1 s" must mean a whole second: a coarse timer may fire early.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { OnTimer(); });
  clock_.start();
}

void AtChannel::Send(AtCommand command, bool evenWhileHeld) {
  if (held_ && !evenWhileHeld) {
    queue_.push_back(std::move(command));
    return;
  }
  Write(std::move(command));
}

void AtChannel::Write(AtCommand command) {
  const bool writable = !closing_ && port_.IsOpen();
  // What the module said before this write and the port had not read yet
  // comes first: it is delivered before anything said after the write.
  const qsizetype ahead = writable ? port_.TakeInUnread() : 0;
  const qint64 heardAfter = delivered_ + ahead;
  if (ahead == 0) {
    LineMeetsWrite(heardAfter);
  } else {
    writesAhead_.push_back(heardAfter);
  }
  const QByteArray bytes = command.bytes;
  if (command.logged) {
    presenter_.AppendToMonitor(MonitorEntry::Command,
                               JoinText({texts::PcLabel(), BytesToText(bytes)}));
  }
  // A closed port writes nothing, and nothing then awaits an answer.
  if (!writable) return;
  // The same command again, before anything of its answer came: the
  // operator asked twice, and one answer serves. Not while bytes from before
  // this write are still to come, or a line is under way across it: the
  // first one's answer may be among them.
  if (ahead == 0 && cutAt_ < 0) {
    std::erase_if(pending_, [&bytes](const Awaiting& p) {
      return p.command.bytes == bytes && !p.begun && !p.echoSeen;
    });
  }
  Awaiting entry{.command = std::move(command), .heardAfter = heardAfter};
  const int timeoutMs = timeoutPolicy_ ? timeoutPolicy_(bytes) : 0;
  if (timeoutMs > 0) entry.deadlineMs = clock_.elapsed() + timeoutMs;
  // Awaiting before the write: its answer is delivered on a later turn of
  // the loop, never inside the write.
  pending_.push_back(std::move(entry));
  ArmTimer();
  if (recorder_ && !bytes.isEmpty()) recorder_->CommandWritten(bytes);
  if (events_) events_->CommandWritten(bytes);
  port_.Send(bytes);
}

void AtChannel::HoldForRawData() {
  held_ = true;
  rawCut_ = false;
  presenter_.HoldActionButtons();
}

void AtChannel::WriteRawData(const QByteArray& data, std::function<void(bool)> done) {
  const std::weak_ptr<int> life = life_;
  auto guarded = [this, life, done = std::move(done)](bool written) {
    if (life.expired()) return;
    done(written && !rawCut_ && !closing_);
  };
  if (closing_) {
    QTimer::singleShot(0, &timer_, [guarded] { guarded(false); });
    return;
  }
  if (recorder_ && port_.IsOpen() && !data.isEmpty()) recorder_->PictureDataWritten(data.size());
  port_.WriteRaw(data, std::move(guarded));
}

void AtChannel::ReleaseAfterRawData(std::optional<AtCommand> first) {
  held_ = false;
  rawCut_ = false;
  std::deque<AtCommand> queued = std::exchange(queue_, {});
  presenter_.ReleaseActionButtons();
  if (closing_) return;  // the module hears nothing more from a closing front end
  if (first) Write(std::move(*first));
  for (AtCommand& command : queued) Write(std::move(command));
}

void AtChannel::ClosePort() {
  DropPartialLine();
  writesAhead_.clear();
  port_.Close();
  portOpen_ = false;
  pending_.clear();
  ArmTimer();
}

void AtChannel::NoteRestart() {
  // A command written after the banner, while the port still held the banner
  // unread, went to the module that is up again: it answers that one as
  // usual. One the module had begun to answer, or echoed, before its banner
  // was lost with the restart.
  std::erase_if(pending_,
                [this](const Awaiting& p) { return Hears(p) && (p.begun || p.echoSeen); });
  for (Awaiting& p : pending_) {
    if (Hears(p)) p.beforeRestart = true;
  }
  queue_.clear();
  if (held_) rawCut_ = true;
  ArmTimer();
}

void AtChannel::BeginShutdown() {
  closing_ = true;
  timer_.stop();
}

void AtChannel::Release() {
  received_ = QByteArray();
  lineStart_ = 0;
  shown_ = 0;
  cutAt_ = -1;
}

// --- time ---

void AtChannel::NoteByteForQuietReport() {
  if (!presenter_.ShowsUnrecognisedBytes()) return;
  quietReportAtMs_ = clock_.elapsed() + kQuietReportMs;
  // One timer for a burst: it is moved on when it fires, not per byte.
  if (!timer_.isActive()) ArmTimer();
}

void AtChannel::ArmTimer() {
  if (closing_) return;
  qint64 earliest = quietReportAtMs_;
  for (const Awaiting& p : pending_) {
    if (p.deadlineMs >= 0 && (earliest < 0 || p.deadlineMs < earliest)) earliest = p.deadlineMs;
  }
  if (earliest < 0) {
    timer_.stop();
    return;
  }
  timer_.start(static_cast<int>(std::max<qint64>(0, earliest - clock_.elapsed())));
}

void AtChannel::OnTimer() {
  const qint64 now = clock_.elapsed();
  if (quietReportAtMs_ >= 0 && now >= quietReportAtMs_) {
    quietReportAtMs_ = -1;
    ReportUnrecognisedBytes();
  }
  // One at a time: a listener may close the port, which drops the rest.
  while (true) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [now](const Awaiting& p) {
      return p.deadlineMs >= 0 && now >= p.deadlineMs;
    });
    if (it == pending_.end()) break;
    const QByteArray command = it->command.bytes;
    pending_.erase(it);
    if (events_) events_->CommandTimedOut(command);
    if (closing_) return;
  }
  ArmTimer();
}

}  // namespace zel
