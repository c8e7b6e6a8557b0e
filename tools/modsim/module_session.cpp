#include "tools/modsim/module_session.h"

#include "tools/modsim/event_log.h"
#include "tools/modsim/module_words.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace zel::modsim {
namespace {

constexpr qsizetype kMaxCommand = 4096;       // longer lines are refused with ERROR
constexpr qsizetype kPictureStore = 1 << 20;  // the module's room for one picture
constexpr qint64 kMaxRate = 4000000;

// The rate after the '=' of a rate command; 0 when it is not a plain number.
qint64 RequestedRate(const QByteArray& line) {
  const QByteArray digits = line.mid(line.indexOf('=') + 1);
  if (digits.isEmpty() || digits.size() > 7) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  const qint64 rate = digits.toLongLong();
  return rate <= kMaxRate ? rate : 0;
}

}  // namespace

ModuleSession::ModuleSession(const SimOptions& options, ModuleLine& line)
    : options_(options),
      line_(line),
      table_(BuildReplyTable(options)),
      uploadEnd_(UploadEndLine()),
      notices_(options.noticesSeed) {}

void ModuleSession::Open(int hostSession) {
  table_ = BuildReplyTable(options_, hostSession);
  Start();
}

void ModuleSession::Start() {
  mode_ = Mode::Command;
  echo_ = true;
  command_.clear();
  commandStarted_ = false;
  commandTooLong_ = false;
  afterCr_ = false;
  picture_.clear();
  pictureBytes_ = 0;
  pictureTooBig_ = false;
  mmsDueUs_ = -1;
  noticeDueUs_ = -1;  // the first of a session comes a pause after its start
  stopped_ = false;
}

void ModuleSession::Stop() {
  Start();
  stopped_ = true;
  silentRestartDone_ = false;  // the next opening restarts again
}

void ModuleSession::Restart() {
  Start();
  hasPicture_ = false;
  line_.Event("restart");
  line_.Restarted();
}

void ModuleSession::RestartSilently() {
  Start();
  hasPicture_ = false;
  line_.Event("restart-silent");
}

void ModuleSession::Reply(QByteArrayView reply) {
  // A reply is framed lines, "\r\n" text "\r\n" each: a notice may come
  // before any of them.
  constexpr QByteArrayView kBetweenLines = "\r\n\r\n";
  constexpr int kChance = 30;  // in a hundred, at each place
  qsizetype from = 0;
  while (true) {
    Notice(notices_.Perhaps(kChance));
    const qsizetype gap = reply.indexOf(kBetweenLines, from);
    const qsizetype end = gap < 0 ? reply.size() : gap + words::kLineEnd.size();
    SayBeforeLine(reply.sliced(from, end - from));
    line_.Transmit(reply.sliced(from, end - from));
    if (gap < 0) return;
    from = end;
  }
}

void ModuleSession::Say(const QByteArray& text) {
  line_.Transmit(text);
  line_.Event("say " + QByteArray::number(text.size()));
}

void ModuleSession::SayBeforeAnswer(QByteArrayView command) {
  for (const SimOptions::SayBefore& say : options_.sayBefore) {
    if (say.key.startsWith(words::kAt) && command.startsWith(say.key)) Say(say.text);
  }
}

void ModuleSession::SayBeforeLine(QByteArrayView framedLine) {
  if (options_.sayBefore.isEmpty()) return;
  QByteArrayView text = framedLine;
  while (text.startsWith(words::kLineEnd)) text = text.sliced(words::kLineEnd.size());
  for (const SimOptions::SayBefore& say : options_.sayBefore) {
    if (!say.key.startsWith(words::kAt) && text.startsWith(say.key)) Say(say.text);
  }
}

void ModuleSession::Notice(const QByteArray& notice) {
  if (notice.isEmpty()) return;
  line_.Transmit(notice);
  line_.Event("notice " + Printable(notice));
}

void ModuleSession::Receive(QByteArrayView bytes, qint64 nowUs) {
  qsizetype i = 0;
  while (i < bytes.size() && !stopped_) {
    if (mode_ == Mode::Picture) {
      // The LF after the upload-start command's CR is not picture data.
      if (std::exchange(afterCr_, false) && bytes[i] == '\n') {
        ++i;
        continue;
      }
      i += ReceivePicture(bytes.sliced(i));
    } else {
      ReceiveCommandByte(bytes[i++], nowUs);
    }
  }
}

void ModuleSession::ReceiveCommandByte(char c, qint64 nowUs) {
  // A module acts on the CR; the LF that hosts send after it is not a command.
  if (c == '\n' && afterCr_) {
    afterCr_ = false;
    return;
  }
  afterCr_ = c == '\r';
  if (c != '\r') {
    // A command begins at its AT prefix. What came before it on the line
    // (line noise, the rest of a picture the module restarted in) is no
    // part of it, and a line that never gets one is not a command.
    if (!commandStarted_ && !command_.isEmpty() &&
        ((command_.back() == 'A' && c == 'T') || (command_.back() == 'a' && c == 't'))) {
      command_ = command_.right(1) + c;
      commandStarted_ = true;
      commandTooLong_ = false;
      return;
    }
    if (command_.size() < kMaxCommand) {
      command_ += c;
    } else if (commandStarted_) {
      commandTooLong_ = true;
    } else {
      command_ = command_.right(1) + c;  // noise: only its last byte can begin a prefix
    }
    return;
  }
  const QByteArray line = std::exchange(command_, {});
  const bool tooLong = std::exchange(commandTooLong_, false);
  const bool started = std::exchange(commandStarted_, false);
  if (line.isEmpty()) return;
  if (!options_.silent && started) {
    if (echo_) line_.Transmit(line + words::kLineEnd.toByteArray());
    if (tooLong) Reply(words::kError);
    else RunCommand(line, nowUs);
  }
  // After the answer, so a watcher that sees the event finds the answer sent.
  line_.Event("cmd " + Printable(line));
}

void ModuleSession::RunCommand(const QByteArray& line, qint64 nowUs) {
  const ReplyRow* row = FindReplyRow(table_, line);
  if (!row || row->action == SessionAction::Swallow) return;
  SayBeforeAnswer(line);
  if (!Accept(row->action, line)) {
    Reply(words::kError);
    return;
  }
  // The reply goes out before the action takes effect: the OK to a rate
  // switch still travels at the old rate.
  Reply(row->reply);
  switch (row->action) {
    case SessionAction::EchoOff:
      echo_ = false;
      if (options_.echoAfterRestart && !silentRestartDone_) {
        silentRestartDone_ = true;
        RestartSilently();
      }
      break;
    case SessionAction::EchoOn:
      echo_ = true;
      break;
    case SessionAction::SetRate:
      line_.SetModuleRate(int(RequestedRate(line)));
      break;
    case SessionAction::StartUpload:
      mode_ = Mode::Picture;
      picture_.clear();
      pictureBytes_ = 0;
      pictureTooBig_ = false;
      line_.Event("upload-start");
      break;
    case SessionAction::SendMms:
      mmsDueUs_ = nowUs + qint64(options_.mmsDelayMs) * 1000;
      line_.Event("mms " + Printable(line.mid(line.indexOf('=') + 1)));
      break;
    case SessionAction::None:
    case SessionAction::Swallow:
      break;
  }
}

bool ModuleSession::Accept(SessionAction action, const QByteArray& line) const {
  switch (action) {
    case SessionAction::SetRate:
      return RequestedRate(line) > 0;
    // Nothing to send without a picture, and one MMS at a time.
    case SessionAction::SendMms:
      return hasPicture_ && mmsDueUs_ < 0;
    default:
      return true;
  }
}

qsizetype ModuleSession::ReceivePicture(QByteArrayView bytes) {
  // picture_ may have lost its front to the store limit: `dropped` bytes of
  // the upload come before picture_[0].
  const qsizetype before = picture_.size();
  const qint64 dropped = pictureBytes_ - before;
  picture_ += bytes;
  // The picture ends at the first end line, even one split across reads.
  const qsizetype end =
      picture_.indexOf(uploadEnd_, std::max<qsizetype>(0, before - (uploadEnd_.size() - 1)));
  const qint64 received = end < 0 ? pictureBytes_ + bytes.size() : dropped + end;

  if (options_.hangupAfter >= 0 && received >= options_.hangupAfter) {
    stopped_ = true;
    line_.HangUp();
    return bytes.size();
  }
  if (options_.restartAfter >= 0 && !restartDone_ && received >= options_.restartAfter) {
    restartDone_ = true;
    // The rest of what came with this read is lost while the module starts.
    Restart();
    return bytes.size();
  }
  if (options_.sayAfter >= 0 && !sayDone_ && received >= options_.sayAfter) {
    sayDone_ = true;
    line_.Transmit(options_.sayText);
    line_.Event("say " + QByteArray::number(options_.sayText.size()));
  }
  if (end < 0) {
    pictureBytes_ = received;
    if (picture_.size() > kPictureStore) {
      pictureTooBig_ = true;
      picture_ = picture_.right(uploadEnd_.size() - 1);
    }
    return bytes.size();
  }
  picture_.truncate(end);
  FinishPicture(received);
  return end + uploadEnd_.size() - before;
}

void ModuleSession::FinishPicture(qint64 size) {
  mode_ = Mode::Command;
  afterCr_ = false;
  if (echo_) line_.Transmit(uploadEnd_);
  // An empty picture, or one larger than the store, is not kept.
  const bool kept = !pictureTooBig_ && size > 0;
  if (kept) {
    hasPicture_ = true;
    SavePicture();
  }
  Reply(kept ? words::kPictureUploadOk : words::kPictureDataError);
  line_.Event("cmd " + Printable(uploadEnd_.chopped(words::kLineEnd.size())));
  line_.Event((kept ? "picture " : "picture-error ") + QByteArray::number(size));
  picture_.clear();
  pictureBytes_ = 0;
  pictureTooBig_ = false;
}

void ModuleSession::SavePicture() const {
  if (options_.pictureOut.isEmpty()) return;
  QFile out(options_.pictureOut);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(picture_) != picture_.size()) {
    std::fprintf(stderr, "zelmoran-modsim: cannot write %s\n", qPrintable(options_.pictureOut));
  }
}

qint64 ModuleSession::NextDeadlineUs() const {
  if (mmsDueUs_ < 0) return noticeDueUs_;
  if (noticeDueUs_ < 0) return mmsDueUs_;
  return std::min(mmsDueUs_, noticeDueUs_);
}

void ModuleSession::OnTime(qint64 nowUs) {
  // Notices of its own come at any moment but in the middle of a picture,
  // whose bytes the module is busy reading, and while the host is still
  // setting its line up: said then, they would reach it as junk after it
  // has cleared its line.
  if (notices_.On() && !options_.silent && !stopped_) {
    if (noticeDueUs_ < 0) {
      noticeDueUs_ = nowUs + notices_.PauseUs();
    } else if (nowUs >= noticeDueUs_) {
      noticeDueUs_ = nowUs + notices_.PauseUs();
      if (mode_ == Mode::Command && line_.HostListening()) Notice(notices_.Next());
    }
  }
  if (mmsDueUs_ < 0 || nowUs < mmsDueUs_) return;
  mmsDueUs_ = -1;
  const QByteArray outcome = MmsOutcomeReply(options_.mmsOutcome);
  if (!outcome.isEmpty()) Reply(outcome);
  static const char* const kNames[] = {"ok", "fail", "none"};
  line_.Event(QByteArray("mms-outcome ") + kNames[int(options_.mmsOutcome)]);
}

}  // namespace zel::modsim
