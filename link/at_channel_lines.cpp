#include "link/at_channel.h"

#include "link/dialogue_presenter.h"
#include "link/final_result.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/unsolicited_table.h"
#include "link/wire.h"

#include <algorithm>
#include <utility>

// The channel's receiving side: bytes become lines, and each line is claimed
// once, by the command it answers, or logged as a notice.

namespace zel {

namespace {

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

void AtChannel::OnModuleByte(uint8_t received) {
  ++delivered_;
  // A byte that reaches a closing front end belongs to no conversation any more.
  if (closing_) return;
  if (events_) events_->ByteReceived(received);
  // The byte 0 carries no text: it adds nothing.
  if (received != 0) {
    if (received_.size() == lineStart_) lineBegan_ = delivered_;
    received_.append(static_cast<char>(received));
    NoteByteForQuietReport();
    if (received == '\n') OnLineEnded();
  }
  // Everything said before a command went out is in: the line under way
  // meets that write now.
  while (!writesAhead_.empty() && writesAhead_.front() <= delivered_) {
    const qint64 write = writesAhead_.front();
    writesAhead_.pop_front();
    LineMeetsWrite(write);
  }
}

void AtChannel::LineMeetsWrite(qint64 write) {
  // A line the module was saying when a command went out may be the answer
  // of a command written before that line began: it is then kept whole, to
  // be judged when it ends. Otherwise it is cut at the write: what of it
  // came is shown as unrecognised, and what comes after starts afresh.
  const QByteArrayView under = QByteArrayView(received_).sliced(lineStart_);
  const bool underWay = std::any_of(under.begin(), under.end(), [](char c) { return c != '\r'; });
  const bool heardWhole =
      underWay && std::any_of(pending_.begin(), pending_.end(),
                              [this](const Awaiting& p) { return p.heardAfter < lineBegan_; });
  if (!heardWhole) {
    DropPartialLine();
    return;
  }
  cutAt_ = received_.size();
  cutWrite_ = write;
}

void AtChannel::CutAtWrite() {
  const qsizetype cut = std::exchange(cutAt_, -1);
  if (!closing_ && cut > shown_ && presenter_.ShowsUnrecognisedBytes()) {
    presenter_.ShowUnrecognisedBytes(received_.sliced(shown_, cut - shown_));
  }
  received_.remove(0, cut);
  lineStart_ = 0;
  shown_ = std::max<qsizetype>(0, shown_ - cut);
  lineBegan_ = cutWrite_ + 1;
}

void AtChannel::OnLineEnded() {
  QByteArrayView view = QByteArrayView(received_).sliced(lineStart_).chopped(1);
  if (view.endsWith('\r')) view.chop(1);
  // A blank line frames the line after it.
  if (view.isEmpty()) {
    lineStart_ = received_.size();
    cutAt_ = -1;
    return;
  }
  const QByteArray line = view.toByteArray();
  // A line across a write, unless a command written before it claims it
  // whole, is cut at the write (the last one, when there were several).
  const bool acrossWrite = cutAt_ >= 0;
  const QByteArray whole = acrossWrite ? received_ : QByteArray();
  const qsizetype wholeShown = shown_;
  const QByteArray frame = TakeFrame();
  if (line.contains(wire::kBanner)) {
    // What the module said before it restarted and no answer logged goes
    // with the banner; its closing line break does not.
    QByteArray said;
    for (const Awaiting& p : pending_) {
      if (Hears(p)) said += p.answer;
    }
    said += frame;
    while (said.endsWith('\n') || said.endsWith('\r')) said.chop(1);
    NoteRestart();
    if (onRestart_) onRestart_(said);
    return;
  }
  SettleCommandsBeforeRestart(line);
  if (TakeEcho(line, frame) || TakeOutcome(line, frame) || TakeFinal(line, frame) ||
      TakeInformation(line, frame, false)) {
    cutAt_ = -1;
    return;
  }
  if (acrossWrite) {
    received_ = whole;
    shown_ = wholeShown;
    CutAtWrite();
    OnLineEnded();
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
    if (!Hears(p) || p.begun || p.echoSeen || line != EchoOf(p.command.bytes)) continue;
    p.echoSeen = true;
    p.beforeRestart = false;
    if (p.command.echoInAnswer) {
      p.answer += frame;
    } else {
      LogNotice("echo", frame);
    }
    return true;
  }
  return false;
}

void AtChannel::SettleCommandsBeforeRestart(QByteArrayView line) {
  bool kept = false;
  std::erase_if(pending_, [line, &kept](const Awaiting& p) {
    if (!p.beforeRestart) return false;
    if (kept || line != EchoOf(p.command.bytes)) return true;
    kept = true;
    return false;
  });
}

bool AtChannel::TakeOutcome(QByteArrayView line, const QByteArray& frame) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (!Hears(*it)) continue;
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
    it = std::find_if(pending_.begin(), pending_.end(), [this, result](const Awaiting& p) {
      if (!Hears(p) || (p.command.answerFollowsEcho && !p.echoSeen)) return false;
      return result == FinalResult::Error || !p.command.needsInformation;
    });
  }
  if (it == pending_.end()) return false;
  Finish(it, result == FinalResult::Ok ? AnswerEnd::Ok : AnswerEnd::Error, line, frame);
  return true;
}

bool AtChannel::TakeInformation(QByteArrayView line, const QByteArray& frame, bool anyLine) {
  for (Awaiting& p : pending_) {
    if (!Hears(p)) continue;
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
  cutAt_ = -1;
}

void AtChannel::ReportUnrecognisedBytes() {
  if (closing_ || received_.size() <= shown_ || !presenter_.ShowsUnrecognisedBytes()) return;
  const QByteArray bytes = received_.sliced(shown_);
  shown_ = received_.size();
  presenter_.ShowUnrecognisedBytes(bytes);
}

}  // namespace zel
