// The job's side of the dialogue's events: each outcome the station names
// moves the chain of steps in port_job.cpp on, or ends the job.

#include "cli/port_job.h"

#include "link/gbk.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel::cli {

void PortJob::CommandWritten(const QByteArray& command) {
  lastCommand_ = command;
  // The echo-off after a banner that cut a stream has a line end before it.
  if (QByteArrayView(command).endsWith(wire::kEchoOff)) ++echoOffsUnanswered_;
}

// An answer answers the command written last: the dialogue's buffer starts
// empty at every write.
void PortJob::AnswerEnded(ModuleReply result, const QByteArray& answer) {
  if (finishing_) return;
  if (!question_.isEmpty() && lastCommand_ == question_) {
    question_.clear();
    if (step_ == Step::Identity) {
      replyTimer_.stop();
      identity_.Answered(answer);
      Next(&PortJob::AskIdentity);
    } else if (step_ == Step::Command) {
      RawCommandAnswered(result, answer);
    }
    return;
  }
  if (!QByteArrayView(lastCommand_).endsWith(wire::kEchoOff)) return;
  if (result == ModuleReply::Ok) {
    EchoOffAnswered();
  } else if (step_ == Step::EchoOff && echoOffsUnanswered_ > 0 && lastCommand_ == wire::kEchoOff) {
    // Its echo still on, the module would echo every command of the job.
    // (The ATE0 after a cut stream has a line end first: it closes a line
    // of picture bytes, which the module may answer with ERROR before it.)
    const QByteArray line = answer.trimmed().split('\n').last().trimmed();
    Report(QStringLiteral("error"), QString::fromLatin1(line));
    Finish(kModuleFailed, QStringLiteral("ERROR"));
  }
}

void PortJob::ReplyMatched(ModuleReply reply, const QByteArray& text) {
  if (finishing_) return;
  measures_.Heard(reply, text);
  if (reply == ModuleReply::Banner) {
    OnModuleRestarted(text);
    return;
  }
  // The answers in the steps before the command (echo off, identity) are
  // bound to their questions. After a restart an ERROR may answer picture
  // bytes the module took for a command line: it ends nothing.
  if (step_ != Step::Command) return;
  if (job_.command == Command::At) return;  // the raw answer speaks for itself
  Upload& upload = uploadFacts_;
  switch (reply) {
    case ModuleReply::Banner:
    case ModuleReply::EchoOffConfirmed:
      return;
    case ModuleReply::Ok:
      // The dialogue streams the picture right after this notice.
      if (upload.startOut && !upload.streaming && dialogue_.State().uploadStartPending) {
        replyTimer_.stop();
        upload.streaming = true;
        upload.reportedPercent = -1;
      }
      return;
    case ModuleReply::PictureUploadOk:
      if (!upload.dataEnded || upload.confirmed) return;
      upload.confirmed = true;
      Report(QStringLiteral("uploaded"), Words(texts::StatusPictureUploaded()));
      if (job_.command == Command::Upload) {
        Finish(kSucceeded, Words(texts::StatusPictureUploaded()));
        return;
      }
      replyTimer_.stop();
      Next(&PortJob::OrderMms);
      return;
    case ModuleReply::FileSystemError:
      Report(QStringLiteral("file-system-error"), Words(texts::StatusFileSystemError()));
      FailCommand(kModuleFailed, Words(texts::StatusFileSystemError()));
      return;
    case ModuleReply::Error:
      Report(QStringLiteral("error"), QString::fromLatin1(text.trimmed()));
      FailCommand(kModuleFailed, QStringLiteral("ERROR"));
      return;
    case ModuleReply::PictureDataError:
      Report(QStringLiteral("picture-data-error"), QString::fromLatin1(text.trimmed()));
      FailCommand(kModuleFailed, QString::fromLatin1(text.trimmed()));
      return;
    case ModuleReply::MmsSending:
      if (!upload.mmsOrdered) return;
      Report(QStringLiteral("mms-sending"), Words(texts::StatusMmsSending()));
      Await("the MMS outcome", job_.mmsTimeoutMs);
      return;
    case ModuleReply::MmsSendOk:
      if (!upload.mmsOrdered) return;
      Report(QStringLiteral("mms-sent"), Words(texts::StatusMmsSent()));
      Finish(kSucceeded, Words(texts::StatusMmsSent()));
      return;
    case ModuleReply::MmsSendFail:
      if (!upload.mmsOrdered) return;
      Report(QStringLiteral("mms-failed"), Words(texts::StatusMmsFailed()));
      FailCommand(kModuleFailed, Words(texts::StatusMmsFailed()));
      return;
    case ModuleReply::SimAnswer:
    case ModuleReply::OperatorAnswer:
    case ModuleReply::SignalAnswer:
      return;  // judged by the verdicts
  }
}

// What the module said on its own is shown and judged by nothing: the
// dispatcher has taken it out of any answer it came inside.
void PortJob::LineSetAside(AsideLine kind, const QByteArray& bytes) {
  if (finishing_) return;
  Report(QStringLiteral("notice"), gbk::Decode(bytes).trimmed(),
         {{QStringLiteral("kind"),
           kind == AsideLine::Echo ? QStringLiteral("echo") : QStringLiteral("unsolicited")}});
}

void PortJob::VerdictGiven(Verdict verdict) {
  if (finishing_ || step_ != Step::Command || job_.command != Command::Check) return;
  switch (verdict) {
    case Verdict::SimPresent:
      Report(QStringLiteral("sim"), Words(texts::VerdictSimPresent()),
             {{QStringLiteral("ok"), true}});
      Await("the registration answer", job_.timeoutMs);
      return;
    case Verdict::SimAbsent:
      Report(QStringLiteral("sim"), Words(texts::VerdictSimAbsent()),
             {{QStringLiteral("ok"), false}});
      Finish(kModuleFailed, Words(texts::VerdictSimAbsent()));
      return;
    case Verdict::Registered:
      Report(QStringLiteral("registration"), Words(texts::VerdictRegistered()),
             {{QStringLiteral("ok"), true}});
      Await("the signal answer", job_.timeoutMs);
      return;
    case Verdict::NotRegistered:
      // The window shows no line for it; its logged answer is its trace.
      Report(QStringLiteral("registration"), QStringLiteral("not registered on a network"),
             {{QStringLiteral("ok"), false}});
      Finish(kModuleFailed, QStringLiteral("not registered on a network"));
      return;
    case Verdict::SignalNormal:
      Report(QStringLiteral("signal"), Words(texts::VerdictSignalNormal()),
             {{QStringLiteral("ok"), true}});
      Finish(kSucceeded, Words(texts::VerdictSignalNormal()));
      return;
    case Verdict::SignalAbnormal:
      Report(QStringLiteral("signal"), Words(texts::VerdictSignalAbnormal()),
             {{QStringLiteral("ok"), false}});
      Finish(kModuleFailed, Words(texts::VerdictSignalAbnormal()));
      return;
  }
}

void PortJob::RateSwitched(int bitsPerSecond) {
  if (finishing_ || step_ != Step::Command || job_.command != Command::Rate) return;
  const QString words =
      Words(bitsPerSecond == 9600 ? texts::StatusRate9600Set() : texts::StatusRate115200Set());
  Report(QStringLiteral("rate"), words, {{QStringLiteral("rate"), bitsPerSecond}});
  Finish(kSucceeded, words);
}

void PortJob::UploadStarted(qint64 length) {
  uploadFacts_.startOut = true;
  Report(QStringLiteral("upload-start"),
         Words(texts::PictureLengthPrefix()) + QString::number(length),
         {{QStringLiteral("length"), length}});
}

void PortJob::UploadRefused() {
  Finish(kBadUsage, QStringLiteral("the picture could not be read"));
}

void PortJob::UploadProgress(qint64 sent, qint64 total) {
  Upload& upload = uploadFacts_;
  if (step_ != Step::Command || !upload.streaming || upload.dataEnded || total <= 0) return;
  const int percent = static_cast<int>(sent * 100 / total);
  if (percent == upload.reportedPercent) return;
  upload.reportedPercent = percent;
  PortEvent event;
  event.port = index_;
  event.name = QStringLiteral("progress");
  event.progress = true;
  event.fields = {{QStringLiteral("sent"), sent}, {QStringLiteral("total"), total}};
  event.text = QStringLiteral("%1%").arg(percent);
  sink_(event);
}

void PortJob::PictureChanged(qint64 sent, qint64 measured) {
  Upload& upload = uploadFacts_;
  if (step_ != Step::Command || !upload.streaming || upload.dataEnded) return;
  upload.pictureChange =
      QStringLiteral("the picture changed while it was being sent: %1 of %2 bytes sent")
          .arg(sent)
          .arg(measured);
  Report(QStringLiteral("picture-changed"), Words(texts::PictureChangedDuringUpload()),
         {{QStringLiteral("sent"), sent}, {QStringLiteral("measured"), measured}});
}

void PortJob::UploadDataEnded(bool complete) {
  Upload& upload = uploadFacts_;
  if (finishing_ || step_ != Step::Command || !upload.streaming || upload.dataEnded) return;
  if (!complete) {
    FailCommand(kPortFailed, QStringLiteral("the picture was cut off"));
    return;
  }
  // The end command is out, so the module has left upload mode; what it
  // holds is not the picture that was chosen.
  if (!upload.pictureChange.isEmpty()) {
    FailCommand(kPictureChanged, upload.pictureChange);
    return;
  }
  upload.dataEnded = true;
  Report(QStringLiteral("upload-end"), QStringLiteral("picture sent"));
  Await("PICTURE UPLOAD OK", job_.timeoutMs);
}

void PortJob::MmsOrdered() {
  uploadFacts_.mmsOrdered = true;
  Report(QStringLiteral("mms-ordered"), QStringLiteral("MMS ordered"));
}

void PortJob::MmsRefused() { Finish(kBadUsage, QStringLiteral("the MMS send was refused")); }

}  // namespace zel::cli
