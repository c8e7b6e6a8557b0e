#include "tools/modsim/replay_session.h"

#include "tools/modsim/event_log.h"
#include "tools/modsim/module_words.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zel::modsim {
namespace {

// A host discards what came before it made its line its own: what the module
// said on an open goes no sooner than this after the line turned raw.
constexpr qint64 kOpenSettleUs = 50'000;
// How far back a command line is looked for in picture bytes.
constexpr qsizetype kLineLookBack = 256;

bool Printable(char c) { return c >= 0x20 && c < 0x7F; }

// A command line as the module knows one, ending at the CR at `cr`: from its
// AT prefix, with only printable bytes before the CR. Empty when the bytes
// before the CR hold none.
QByteArrayView CommandLineEndingAt(QByteArrayView bytes, qsizetype cr) {
  qsizetype start = cr;
  while (start > 0 && Printable(bytes[start - 1])) --start;
  for (qsizetype i = start; i + 1 < cr; ++i) {
    if ((bytes[i] == 'A' && bytes[i + 1] == 'T') || (bytes[i] == 'a' && bytes[i + 1] == 't')) {
      return bytes.sliced(i, cr + 1 - i);
    }
  }
  return {};
}

}  // namespace

ReplaySession::ReplaySession(ReplayScript script, const SimOptions& options, ModuleLine& line)
    : script_(std::move(script)), options_(options), line_(line) {}

qint64 ReplaySession::Scaled(qint64 ms) const {
  if (options_.replaySpeed <= 0) return 0;
  return qint64(double(ms) * 1000.0 / options_.replaySpeed);
}

int ReplaySession::LineOf(qsizetype index) const {
  return index < script_.steps.size() ? script_.steps[index].line : 0;
}

QByteArray ReplaySession::RecordHas(qsizetype index) const {
  if (index >= script_.steps.size()) return "nothing more";
  const ReplayStep& step = script_.steps[index];
  switch (step.kind) {
    case ReplayStep::Kind::Open:
      return "the host opening the line";
    case ReplayStep::Kind::Command:
      return "> \"" + Printable(step.bytes) + "\"";
    case ReplayStep::Kind::Picture:
      return "* " + QByteArray::number(step.count) + " picture bytes";
  }
  return {};
}

void ReplaySession::HostOpened() {
  awaitingLine_ = false;
  if (diverged_) return;
  if (next_ < script_.steps.size() && script_.steps[next_].kind == ReplayStep::Kind::Open) {
    awaitingLine_ = true;
    return;
  }
  Diverge("opened the line");
}

void ReplaySession::LineReady(qint64 nowUs) {
  if (!awaitingLine_ || diverged_) return;
  awaitingLine_ = false;
  CompleteStep(nowUs, nowUs + kOpenSettleUs);
  SayIfPlayedOut();
}

void ReplaySession::HostClosed() {
  awaitingLine_ = false;
  pending_.clear();
  matched_ = 0;
  taken_ = 0;
  window_.clear();
}

void ReplaySession::Receive(QByteArrayView bytes, qint64 nowUs) {
  // A host that writes has its line set up, whether or not it was seen raw.
  if (awaitingLine_) LineReady(nowUs);
  qsizetype at = 0;
  while (at < bytes.size() && !diverged_) {
    const QByteArrayView rest = bytes.sliced(at);
    if (next_ >= script_.steps.size()) {
      // Picture bytes that the record's host also sent on after the module spoke.
      if (script_.endsInPictureTail) return;
      Diverge("sent \"" + Printable(rest) + "\"", rest);
      return;
    }
    const ReplayStep& step = script_.steps[next_];
    switch (step.kind) {
      case ReplayStep::Kind::Open:
        Diverge("sent \"" + Printable(rest) + "\"", rest);
        return;
      case ReplayStep::Kind::Command:
        at += step.afterPictureTail && matched_ == 0 ? TakePictureTail(step, rest, nowUs)
                                                     : TakeCommand(step, rest, nowUs);
        break;
      case ReplayStep::Kind::Picture:
        at += TakePicture(step, rest, nowUs);
        break;
    }
  }
  if (diverged_ && at < bytes.size()) AnswerAfterDivergence(bytes.sliced(at));
}

qsizetype ReplaySession::TakeCommand(const ReplayStep& step, QByteArrayView bytes, qint64 nowUs) {
  const qsizetype want = step.bytes.size() - matched_;
  const qsizetype n = std::min(want, bytes.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (bytes[i] == step.bytes[matched_ + i]) continue;
    // What the host sent instead: its line, as far as it has come.
    const QByteArray sent = step.bytes.left(matched_) + bytes.toByteArray();
    const qsizetype end = sent.indexOf('\n', matched_ + i);
    Diverge("sent \"" + Printable(end < 0 ? sent : sent.left(end + 1)) + "\"", sent);
    return bytes.size();
  }
  matched_ += n;
  if (matched_ == step.bytes.size()) {
    QByteArray shown = step.bytes;
    while (shown.endsWith('\n') || shown.endsWith('\r')) shown.chop(1);
    CompleteStep(nowUs);
    line_.Event("cmd " + Printable(shown));
    SayIfPlayedOut();
  }
  return n;
}

// The module spoke in the middle of a picture: picture bytes come until the
// command does, as many as the host sent before it heard the module.
qsizetype ReplaySession::TakePictureTail(const ReplayStep& step, QByteArrayView bytes,
                                         qint64 nowUs) {
  const qsizetype kept = window_.size();
  const QByteArray joined = window_ + bytes.toByteArray();
  const qsizetype found = joined.indexOf(step.bytes);
  // Another command where the record has this one: the host has gone its own way.
  const qsizetype checkedTo = found < 0 ? joined.size() : found;
  for (qsizetype cr = joined.indexOf('\r', kept); cr >= 0 && cr < checkedTo;
       cr = joined.indexOf('\r', cr + 1)) {
    const QByteArrayView line = CommandLineEndingAt(joined, cr);
    if (!line.isEmpty() && !step.bytes.startsWith(line)) {
      const qsizetype lineAt = line.data() - joined.constData();
      Diverge("sent \"" + Printable(line) + "\" after " +
                  QByteArray::number(taken_ + lineAt - kept) + " picture bytes",
              QByteArrayView(joined).sliced(kept));
      return bytes.size();
    }
  }
  if (found < 0) {
    taken_ += bytes.size();
    window_ = joined.right(std::max(step.bytes.size() - 1, kLineLookBack));
    return bytes.size();
  }
  // The command may have begun in bytes taken with an earlier read.
  taken_ += found - kept;
  line_.Event("picture-tail " + QByteArray::number(taken_) + " (recorded " +
              QByteArray::number(step.tail) + ")");
  window_.clear();
  taken_ = 0;
  const qsizetype begun = kept - found;  // of the command's bytes, in the window already
  matched_ = std::max<qsizetype>(begun, 0);
  const qsizetype from = std::max<qsizetype>(found - kept, 0);
  return from + TakeCommand(step, bytes.sliced(from), nowUs);
}

qsizetype ReplaySession::TakePicture(const ReplayStep& step, QByteArrayView bytes, qint64 nowUs) {
  const qsizetype n = qsizetype(std::min<qint64>(step.count - taken_, bytes.size()));
  const QByteArrayView mine = bytes.first(n);
  if (step.checked) {
    for (qsizetype i = 0; i < n; ++i) {
      const char recorded = step.bytes[taken_ + i];
      if (mine[i] == recorded) continue;
      Diverge("sent picture byte " + QByteArray::number(taken_ + i + 1) + " as \"" +
                  Printable(mine.sliced(i, 1)) + "\" where the record has \"" +
                  Printable(QByteArrayView(&recorded, 1)) + "\"",
              bytes);
      return bytes.size();
    }
  } else if (next_ + 1 < script_.steps.size() &&
             script_.steps[next_ + 1].kind == ReplayStep::Kind::Command &&
             !script_.steps[next_ + 1].afterPictureTail) {
    // The command that follows the picture, come early: the host's picture is shorter.
    const QByteArray& after = script_.steps[next_ + 1].bytes;
    const QByteArray joined = window_ + bytes.toByteArray();
    const qsizetype found = joined.indexOf(after);
    if (found >= 0 && found < window_.size() + n) {
      Diverge("sent \"" + Printable(after) + "\" after " +
                  QByteArray::number(taken_ + found - window_.size()) + " picture bytes",
              QByteArrayView(joined).sliced(found));
      return bytes.size();
    }
    window_ = (window_ + mine.toByteArray()).right(after.size() - 1);
  }
  taken_ += n;
  if (taken_ == step.count) {
    const qint64 count = taken_;
    window_.clear();
    taken_ = 0;
    CompleteStep(nowUs);
    line_.Event("picture " + QByteArray::number(count));
    SayIfPlayedOut();
  }
  return n;
}

void ReplaySession::CompleteStep(qint64 nowUs, qint64 notBeforeUs) {
  // What the module said before this step reaches the host before what it
  // says after it, even when this host is quicker than the record's.
  while (!pending_.empty()) {
    line_.Transmit(pending_.front().bytes);
    pending_.pop_front();
  }
  const ReplayStep& step = script_.steps[next_];
  qint64 last = nowUs;
  for (const ReplayChunk& chunk : step.replies) {
    last = std::max({last, nowUs + Scaled(chunk.afterMs), notBeforeUs});
    pending_.push_back(Due{chunk.bytes, last});
  }
  ++next_;
  matched_ = 0;
  taken_ = 0;
  SendDue(nowUs);
}

void ReplaySession::OnTime(qint64 nowUs) {
  SendDue(nowUs);
  SayIfPlayedOut();
}

void ReplaySession::SendDue(qint64 nowUs) {
  while (!pending_.empty() && pending_.front().dueUs <= nowUs) {
    line_.Transmit(pending_.front().bytes);
    pending_.pop_front();
  }
}

void ReplaySession::SayIfPlayedOut() {
  if (pending_.empty() && next_ >= script_.steps.size() && !doneSaid_ && !diverged_) {
    doneSaid_ = true;
    line_.Event("replay-done");
  }
}

void ReplaySession::Diverge(QByteArrayView hostDid, QByteArrayView hostBytes) {
  diverged_ = true;
  awaitingLine_ = false;
  pending_.clear();
  const int line = LineOf(next_);
  const QByteArray where = line > 0 ? "line " + QByteArray::number(line) : QByteArray("its end");
  const QByteArray recordHas = RecordHas(next_);
  const bool answerError = options_.onDivergence == DivergenceAction::Error;
  std::fprintf(
      stderr,
      "zelmoran-modsim: the host left the record %s at %s: it %s, the record has %s next; %s\n",
      qPrintable(script_.path), where.constData(), hostDid.toByteArray().constData(),
      recordHas.constData(),
      answerError ? "every command is answered with ERROR from now on"
                  : "nothing is answered from now on");
  std::fflush(stderr);
  AnswerAfterDivergence(hostBytes);
  line_.Event("divergence " + where + ": host " + hostDid.toByteArray() + "; record has " +
              recordHas);
}

void ReplaySession::AnswerAfterDivergence(QByteArrayView bytes) {
  if (options_.onDivergence != DivergenceAction::Error) return;
  // The module's own rule: a command ends at its CR.
  for (char c : bytes) {
    if (c == '\r') line_.Transmit(words::kError);
  }
}

}  // namespace zel::modsim
