#include "link/at_channel.h"

#include "link/conversation_recorder.h"
#include "link/dialogue_presenter.h"
#include "link/final_result.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/unsolicited_table.h"
#include "link/wire.h"

#include <algorithm>
#include <utility>

namespace zel {

namespace {

constexpr qint64 kQuietReportMs = 1000;

// A command as its echo comes back: without the line breaks around it.
QByteArrayView EchoOf(QByteArrayView command) {
  while (command.startsWith('\r') || command.startsWith('\n')) command = command.sliced(1);
  while (command.endsWith('\r') || command.endsWith('\n')) command.chop(1);
  return command;
}

bool BeginsWithIgnoringCase(QByteArrayView line, QByteArrayView prefix) {
  return line.size() >= prefix.size() &&
         qstrnicmp(line.data(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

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
  if (!command.keepInput) DropPartialLine();
  const QByteArray bytes = command.bytes;
  if (command.logged) {
    presenter_.AppendToMonitor(MonitorEntry::Command,
                               JoinText({texts::PcLabel(), BytesToText(bytes)}));
  }
  // A closed port writes nothing, and nothing then awaits an answer.
  if (closing_ || !port_.IsOpen()) return;
  // The same command again, before anything of its answer came: the
  // operator asked twice, and one answer serves.
  std::erase_if(pending_, [&bytes](const Awaiting& p) {
    return p.command.bytes == bytes && !p.begun && !p.echoSeen;
  });
  Awaiting entry{.command = std::move(command)};
  const int timeoutMs = timeoutPolicy_ ? timeoutPolicy_(bytes) : 0;
  if (timeoutMs > 0) entry.deadlineMs = clock_.elapsed() + timeoutMs;
  const bool keepInput = entry.command.keepInput;
  // Awaiting before the write: its answer is delivered on a later turn of
  // the loop, never inside the write.
  pending_.push_back(std::move(entry));
  ArmTimer();
  if (recorder_ && !bytes.isEmpty()) recorder_->CommandWritten(bytes);
  if (events_) events_->CommandWritten(bytes);
  if (keepInput) {
    port_.SendKeepingInput(bytes);
  } else {
    port_.Send(bytes);
  }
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
  // Back to back: the answers of the commands before are on their way and
  // must not be discarded.
  for (AtCommand& command : queued) {
    command.keepInput = true;
    Write(std::move(command));
  }
}

void AtChannel::ClosePort() {
  DropPartialLine();
  port_.Close();
  portOpen_ = false;
  pending_.clear();
  ArmTimer();
}

void AtChannel::ForgetCommands() {
  pending_.clear();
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
}

// --- receiving ---

void AtChannel::OnModuleByte(uint8_t received) {
  // A byte that reaches a closing front end belongs to no conversation any more.
  if (closing_) return;
  if (events_) events_->ByteReceived(received);
  // The byte 0 carries no text: it adds nothing.
  if (received == 0) return;
  received_.append(static_cast<char>(received));
  NoteByteForQuietReport();
  if (received == '\n') OnLineEnded();
}

void AtChannel::OnLineEnded() {
  QByteArrayView view = QByteArrayView(received_).sliced(lineStart_).chopped(1);
  if (view.endsWith('\r')) view.chop(1);
  // A blank line frames the line after it.
  if (view.isEmpty()) {
    lineStart_ = received_.size();
    return;
  }
  const QByteArray line = view.toByteArray();
  const QByteArray frame = TakeFrame();
  if (line.contains(wire::kBanner)) {
    // What the module said before it restarted and no answer logged goes
    // with the banner; its closing line break does not.
    QByteArray said;
    for (const Awaiting& p : pending_) said += p.answer;
    said += frame;
    while (said.endsWith('\n') || said.endsWith('\r')) said.chop(1);
    ForgetCommands();
    if (onRestart_) onRestart_(said);
    return;
  }
  if (TakeEcho(line, frame) || TakeOutcome(line, frame) || TakeFinal(line, frame) ||
      TakeInformation(line, frame, false)) {
    return;
  }
  const QByteArrayView kind = NoticeKindOf(line);
  if (!kind.isEmpty()) {
    LogNotice(kind, frame);
    return;
  }
  if (TakeInformation(line, frame, true)) return;
  LogNotice("other", frame);
}

bool AtChannel::TakeEcho(QByteArrayView line, const QByteArray& frame) {
  for (Awaiting& p : pending_) {
    if (p.begun || p.echoSeen || line != EchoOf(p.command.bytes)) continue;
    p.echoSeen = true;
    if (p.command.echoInAnswer) {
      p.answer += frame;
    } else {
      LogNotice("echo", frame);
    }
    return true;
  }
  return false;
}

bool AtChannel::TakeOutcome(QByteArrayView line, const QByteArray& frame) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->command.outcomes.contains(line)) {
      Finish(it, AnswerEnd::Outcome, line, frame);
      return true;
    }
    if (it->command.interim.isEmpty() || line != it->command.interim) continue;
    it->begun = true;
    const int timeoutMs = timeoutPolicy_ ? timeoutPolicy_(it->command.bytes) : 0;
    if (timeoutMs > 0) it->deadlineMs = clock_.elapsed() + timeoutMs;
    ArmTimer();
    const AtAnswer interim{.bytes = std::exchange(it->answer, {}) + frame,
                           .finalLine = line.toByteArray(),
                           .echoed = it->echoSeen};
    // The handler may close the port, which drops every pending command.
    const auto onInterim = it->command.onInterim;
    if (onInterim) onInterim(interim);
    return true;
  }
  return false;
}

bool AtChannel::TakeFinal(QByteArrayView line, const QByteArray& frame) {
  const FinalResult result = FinalResultOf(line);
  if (result == FinalResult::None) return false;
  // The answer under way ends first. Otherwise the oldest command that can
  // take it: an OK does not answer a query whose information has not come
  // (it answers a command written after it).
  auto it =
      std::find_if(pending_.begin(), pending_.end(), [](const Awaiting& p) { return p.begun; });
  if (it == pending_.end()) {
    it = std::find_if(pending_.begin(), pending_.end(), [result](const Awaiting& p) {
      if (p.command.answerFollowsEcho && !p.echoSeen) return false;
      return result == FinalResult::Error || !p.command.needsInformation;
    });
  }
  if (it == pending_.end()) return false;
  Finish(it, result == FinalResult::Ok ? AnswerEnd::Ok : AnswerEnd::Error, line, frame);
  return true;
}

bool AtChannel::TakeInformation(QByteArrayView line, const QByteArray& frame, bool anyLine) {
  for (Awaiting& p : pending_) {
    const bool claimed = anyLine ? p.command.anyLine && !line.startsWith('+')
                                 : std::any_of(p.command.prefixes.begin(), p.command.prefixes.end(),
                                               [line](const QByteArray& prefix) {
                                                 return BeginsWithIgnoringCase(line, prefix);
                                               });
    if (!claimed) continue;
    p.answer += frame;
    p.begun = true;
    return true;
  }
  return false;
}

void AtChannel::Finish(const PendingList::iterator& it, AnswerEnd end, QByteArrayView line,
                       const QByteArray& frame) {
  Awaiting done = std::move(*it);
  pending_.erase(it);
  ArmTimer();
  const AtAnswer answer{.end = end,
                        .bytes = done.answer + frame,
                        .finalLine = line.toByteArray(),
                        .echoed = done.echoSeen};
  if (done.command.answerLogged) {
    presenter_.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
  }
  if (done.command.onAnswer) done.command.onAnswer(answer);
}

void AtChannel::LogNotice(QByteArrayView kind, const QByteArray& frame) {
  presenter_.AppendToMonitor(MonitorEntry::Notice, JoinText({texts::GprsLabel(), frame}));
  if (events_) events_->Notice(kind, frame);
}

QByteArray AtChannel::TakeFrame() {
  QByteArray frame = shown_ > 0 ? received_.sliced(std::min(shown_, received_.size()))
                                : std::exchange(received_, {});
  received_.clear();
  lineStart_ = 0;
  shown_ = 0;
  return frame;
}

void AtChannel::DropPartialLine() {
  ReportUnrecognisedBytes();
  received_.clear();
  lineStart_ = 0;
  shown_ = 0;
}

void AtChannel::ReportUnrecognisedBytes() {
  if (closing_ || received_.size() <= shown_ || !presenter_.ShowsUnrecognisedBytes()) return;
  const QByteArray bytes = received_.sliced(shown_);
  shown_ = received_.size();
  presenter_.ShowUnrecognisedBytes(bytes);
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
