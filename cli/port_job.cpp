#include "cli/port_job.h"

#include "link/gbk.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

#include <QThread>

namespace zel::cli {

namespace {

// The window's words, without the line breaks that frame them in the monitor.
QString Words(const QByteArray& gbkText) { return gbk::Decode(gbkText).trimmed(); }

}  // namespace

PortJob::PortJob(int index, const PortRequest& port, const JobRequest& job, EventSink sink)
    : index_(index),
      port_(port),
      job_(job),
      sink_(std::move(sink)),
      chooser_(job.picture),
      station_(panel_, chooser_),
      serial_(station_.Port()),
      dialogue_(station_.Dialogue()),
      upload_(station_.Upload()) {
  dialogue_.SetEvents(this);
  connect(&station_, &Station::deviceLost, this, &PortJob::OnDeviceLost);
  panel_.onOpenFailure = [this](const QString& reason) {
    Finish(kPortFailed, Words(texts::OpenFailed()) + QStringLiteral(": ") + reason);
  };
  if (job_.keepRecord) KeepRecord();
  replyTimer_.setSingleShot(true);
  // A coarse timer may end a wait up to 5 % early: "no reply within 1 s"
  // must mean a whole second.
  replyTimer_.setTimerType(Qt::PreciseTimer);
  connect(&replyTimer_, &QTimer::timeout, this, [this] {
    if (phase_ == Phase::Identifying) {
      identity_.GiveUp();  // an identity left unknown fails no job
      AskIdentity();
      return;
    }
    Finish(kTimedOut, QStringLiteral("no reply within %1 s (awaiting %2)")
                          .arg(replyTimer_.interval() / 1000.0)
                          .arg(QLatin1String(awaited_)));
  });
}

PortJob::~PortJob() {
  dialogue_.SetEvents(nullptr);
  station_.SetRecorder(nullptr);
  panel_.recorder = nullptr;
}

void PortJob::KeepRecord() {
  recorder_ = std::make_unique<ConversationRecorder>([this](const QByteArray& line) {
    PortEvent event;
    event.port = index_;
    event.recordLine = line;
    sink_(event);
  });
  station_.SetRecorder(recorder_.get());
  panel_.recorder = recorder_.get();
}

void PortJob::Start() {
  panel_.SetPortText(QStringLiteral("COM%1").arg(port_.portNumber));
  panel_.SetRateText(QString::number(job_.lineRate));
  panel_.SetRecipients(job_.recipients, job_.title);
  serial_.Settings().devicePath = port_.device;

  // The window's open: reset, open, 5 ms, then echo off.
  station_.TogglePort();
  if (phase_ == Phase::Finished) return;  // the open failed
  Report(QStringLiteral("open"), Words(texts::StatusConnected()),
         {{QStringLiteral("device"), port_.device}});
  if (phase_ == Phase::Idle) Await(Phase::EchoOff, job_.timeoutMs, "the echo-off confirmation");
}

void PortJob::Abort() {
  if (phase_ == Phase::Finished) return;
  phase_ = Phase::Finished;
  Stop();
}

void PortJob::Await(Phase phase, int ms, const char* what) {
  phase_ = phase;
  awaited_ = what;
  replyTimer_.start(ms);
}

void PortJob::Report(const QString& name, const QString& text, const QJsonObject& fields) {
  PortEvent event;
  event.port = index_;
  event.name = name;
  event.text = text;
  event.fields = fields;
  sink_(event);
}

void PortJob::Finish(int exitCode, const QString& givenReason) {
  if (phase_ == Phase::Finished) return;
  QString reason = givenReason;
  // A module that restarted once the upload had begun lost the upload; any
  // failure after that is the restart's.
  if (exitCode != kSucceeded && restartedMidJob_) {
    reason = QStringLiteral("the module restarted during the upload (then: %1)").arg(givenReason);
    exitCode = kPortFailed;
  }
  phase_ = Phase::Finished;
  Stop();
  if (recorder_) recorder_->Event("result", QString::number(exitCode) + QLatin1Char(' ') + reason);
  sink_(PortEvent::Result(index_, exitCode, reason));
}

void PortJob::Stop() {
  replyTimer_.stop();
  // Every wait under way ends and nothing more is written; the loops nested
  // below this call unwind before the thread's own loop returns.
  station_.BeginShutdown();
  QThread::currentThread()->quit();
}

// The station has shown the port closed already.
void PortJob::OnDeviceLost() { Finish(kPortFailed, Words(texts::StatusDisconnected())); }

// --- the job, step by step ---

void PortJob::OnEchoOff() {
  Report(QStringLiteral("echo-off"), Words(texts::StatusEchoOff()));
  phase_ = Phase::Starting;
  identity_.Restart();
  Next(job_.identify ? &PortJob::AskIdentity : &PortJob::RunJob);
}

// Each question in turn; the job itself once both have their answer.
void PortJob::AskIdentity() {
  const QByteArray command = identity_.NextCommand();
  if (command.isEmpty()) {
    Report(QStringLiteral("identity"), identity_.Identity().Text(), identity_.Identity().Fields());
    replyTimer_.stop();
    phase_ = Phase::Starting;
    RunJob();
    return;
  }
  Await(Phase::Identifying, job_.timeoutMs, "the identity answer");
  dialogue_.SendToModule(command, true);
}

// A notice comes from inside the dispatcher, before the matched row has
// done its part (set its flag, cleared the buffer): the next command goes
// out once that delivery is over, as a click would. Nor does it go out
// while the dialogue waits in the middle of a step of its own (the banner's
// echo-off is still to go out after its pause): the dialogue's command
// would then follow ours onto the line, into a picture's data.
void PortJob::Next(void (PortJob::*step)()) {
  const Phase expected = phase_;
  QMetaObject::invokeMethod(
      this,
      [this, step, expected] {
        if (phase_ != expected) return;
        if (dialogue_.Waiting()) {
          QTimer::singleShot(1, this, [this, step, expected] {
            if (phase_ == expected) Next(step);
          });
          return;
        }
        (this->*step)();
      },
      Qt::QueuedConnection);
}

void PortJob::OrderMms() {
  Await(Phase::MmsOutcome, job_.mmsTimeoutMs, "the MMS outcome");
  station_.SendMms();
}

void PortJob::RunJob() {
  switch (job_.command) {
    case Command::Check:
      Await(Phase::Checking, job_.timeoutMs, "the SIM answer");
      dialogue_.StartConnectionTest();
      return;
    case Command::At:
      atReply_.clear();
      Await(Phase::AtReply, job_.timeoutMs, "the final OK or ERROR");
      dialogue_.SendToModule(TextToBytes(JoinText({job_.atCommand, wire::kLineEnd})), true);
      return;
    case Command::Rate:
      dialogue_.SetNextSwitchRate(job_.switchTo == 115200 ? SwitchRate::Bps115200
                                                          : SwitchRate::Bps9600);
      Await(Phase::Switching, job_.timeoutMs, "the OK to the rate switch");
      dialogue_.SwitchModuleBaudRate();
      return;
    case Command::Upload:
    case Command::Send:
      if (upload_.Streaming()) {
        // A stream the restart cut short is still unwinding beneath us.
        QTimer::singleShot(1, this, [this] {
          if (phase_ == Phase::Starting) RunJob();
        });
        return;
      }
      uploadAccepted_ = false;
      pictureChange_.clear();
      Await(Phase::UploadStart, job_.timeoutMs, "the OK to the upload start");
      upload_.BeginPictureUpload();
      if (!uploadAccepted_) Finish(kBadUsage, QStringLiteral("the picture could not be read"));
      return;
  }
}

// A module that restarts (its start-up banner; often just after the open,
// when the adapter powers it) has forgotten the conversation, and the
// dialogue cuts a picture stream short. Until the module has been asked for
// something it may or may not have done (an announced upload it may still
// confirm, a picture it may hold, an MMS), the job simply begins again once
// echo is off (the dialogue sends ATE0 on the banner itself). After that the
// module has the last word, and a failure then names the restart.
void PortJob::OnModuleRestarted(const QByteArray& text) {
  Report(QStringLiteral("banner"), gbk::Decode(text).trimmed());
  if (mmsOrdered_ || phase_ == Phase::UploadStart || phase_ == Phase::UploadConfirm ||
      phase_ == Phase::Uploaded) {
    restartedMidJob_ = true;
    return;
  }
  if (++restarts_ > kMaxRestarts) {
    Finish(kPortFailed, QStringLiteral("the module keeps restarting"));
    return;
  }
  Await(Phase::EchoOff, job_.timeoutMs, "the echo-off confirmation");
}

// --- DialogueEvents ---

void PortJob::ByteReceived(uint8_t byte) {
  if (phase_ == Phase::Identifying) {
    if (identity_.Take(static_cast<char>(byte))) {
      replyTimer_.stop();
      Next(&PortJob::AskIdentity);
    }
    return;
  }
  if (phase_ != Phase::AtReply) return;
  atReply_.append(static_cast<char>(byte));
  const bool ok = atReply_.endsWith(wire::kOk);
  if (!ok && !atReply_.endsWith(wire::kError)) return;
  for (const QByteArray& line : atReply_.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.isEmpty()) Report(QStringLiteral("reply"), gbk::Decode(trimmed));
  }
  if (ok) {
    Finish(kSucceeded, QStringLiteral("OK"));
  } else {
    Finish(kModuleFailed, QStringLiteral("ERROR"));
  }
}

void PortJob::ReplyMatched(ModuleReply reply, const QByteArray& text) {
  if (phase_ == Phase::Finished || phase_ == Phase::Idle) {
    if (reply == ModuleReply::Banner && phase_ == Phase::Idle) {
      Report(QStringLiteral("banner"), gbk::Decode(text).trimmed());
    }
    return;
  }
  if (phase_ == Phase::AtReply) return;  // the raw reply speaks for itself
  // The identity answers are read from their bytes; only a restart counts.
  if (phase_ == Phase::Identifying && reply != ModuleReply::Banner) return;
  switch (reply) {
    case ModuleReply::Banner:
      OnModuleRestarted(text);
      return;
    case ModuleReply::EchoOffConfirmed:
      if (phase_ == Phase::EchoOff) OnEchoOff();
      return;
    case ModuleReply::Ok:
      if (phase_ == Phase::EchoOff) {
        OnEchoOff();  // echo was off already
      } else if (phase_ == Phase::UploadStart) {
        // The dialogue streams the picture right after this notice.
        replyTimer_.stop();
        phase_ = Phase::Streaming;
        reportedPercent_ = -1;
      }
      return;
    case ModuleReply::PictureUploadOk:
      if (phase_ != Phase::UploadConfirm) return;
      Report(QStringLiteral("uploaded"), Words(texts::StatusPictureUploaded()));
      if (job_.command == Command::Upload) {
        Finish(kSucceeded, Words(texts::StatusPictureUploaded()));
        return;
      }
      phase_ = Phase::Uploaded;
      Next(&PortJob::OrderMms);
      return;
    case ModuleReply::FileSystemError:
      Report(QStringLiteral("file-system-error"), Words(texts::StatusFileSystemError()));
      Finish(kModuleFailed, Words(texts::StatusFileSystemError()));
      return;
    case ModuleReply::Error:
      Report(QStringLiteral("error"), QString::fromLatin1(text.trimmed()));
      Finish(kModuleFailed, QStringLiteral("ERROR"));
      return;
    case ModuleReply::PictureDataError:
      Report(QStringLiteral("picture-data-error"), QString::fromLatin1(text.trimmed()));
      Finish(kModuleFailed, QString::fromLatin1(text.trimmed()));
      return;
    case ModuleReply::MmsSending:
      if (phase_ != Phase::MmsOutcome) return;
      Report(QStringLiteral("mms-sending"), Words(texts::StatusMmsSending()));
      Await(Phase::MmsOutcome, job_.mmsTimeoutMs, "the MMS outcome");
      return;
    case ModuleReply::MmsSendOk:
      if (phase_ != Phase::MmsOutcome) return;
      Report(QStringLiteral("mms-sent"), Words(texts::StatusMmsSent()));
      Finish(kSucceeded, Words(texts::StatusMmsSent()));
      return;
    case ModuleReply::MmsSendFail:
      if (phase_ != Phase::MmsOutcome) return;
      Report(QStringLiteral("mms-failed"), Words(texts::StatusMmsFailed()));
      Finish(kModuleFailed, Words(texts::StatusMmsFailed()));
      return;
    case ModuleReply::SimAnswer:
    case ModuleReply::OperatorAnswer:
    case ModuleReply::SignalAnswer:
      return;  // judged by the verdicts
  }
}

// What the module said on its own is shown and judged by nothing: a notice
// during a raw command is no part of its reply.
void PortJob::LineSetAside(AsideLine kind, const QByteArray& bytes) {
  if (phase_ == Phase::Finished) return;
  if (phase_ == Phase::AtReply) {
    const qsizetype at = atReply_.lastIndexOf(bytes);
    if (at >= 0) atReply_.remove(at, bytes.size());
  }
  Report(QStringLiteral("notice"), gbk::Decode(bytes).trimmed(),
         {{QStringLiteral("kind"),
           kind == AsideLine::Echo ? QStringLiteral("echo") : QStringLiteral("unsolicited")}});
}

void PortJob::VerdictGiven(Verdict verdict) {
  if (phase_ != Phase::Checking) return;
  switch (verdict) {
    case Verdict::SimPresent:
      Report(QStringLiteral("sim"), Words(texts::VerdictSimPresent()),
             {{QStringLiteral("ok"), true}});
      Await(Phase::Checking, job_.timeoutMs, "the registration answer");
      return;
    case Verdict::SimAbsent:
      Report(QStringLiteral("sim"), Words(texts::VerdictSimAbsent()),
             {{QStringLiteral("ok"), false}});
      Finish(kModuleFailed, Words(texts::VerdictSimAbsent()));
      return;
    case Verdict::Registered:
      Report(QStringLiteral("registration"), Words(texts::VerdictRegistered()),
             {{QStringLiteral("ok"), true}});
      Await(Phase::Checking, job_.timeoutMs, "the signal answer");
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
  if (phase_ != Phase::Switching) return;
  const QString words =
      Words(bitsPerSecond == 9600 ? texts::StatusRate9600Set() : texts::StatusRate115200Set());
  Report(QStringLiteral("rate"), words, {{QStringLiteral("rate"), bitsPerSecond}});
  Finish(kSucceeded, words);
}

void PortJob::UploadStarted(qint64 length) {
  uploadAccepted_ = true;
  Report(QStringLiteral("upload-start"),
         Words(texts::PictureLengthPrefix()) + QString::number(length),
         {{QStringLiteral("length"), length}});
}

void PortJob::UploadRefused() {
  Finish(kBadUsage, QStringLiteral("the picture could not be read"));
}

void PortJob::UploadProgress(qint64 sent, qint64 total) {
  if (phase_ != Phase::Streaming || total <= 0) return;
  const int percent = static_cast<int>(sent * 100 / total);
  if (percent == reportedPercent_) return;
  reportedPercent_ = percent;
  PortEvent event;
  event.port = index_;
  event.name = QStringLiteral("progress");
  event.progress = true;
  event.fields = {{QStringLiteral("sent"), sent}, {QStringLiteral("total"), total}};
  event.text = QStringLiteral("%1%").arg(percent);
  sink_(event);
}

void PortJob::PictureChanged(qint64 sent, qint64 measured) {
  if (phase_ != Phase::Streaming) return;
  pictureChange_ =
      QStringLiteral("the picture changed while it was being sent: %1 of %2 bytes sent")
          .arg(sent)
          .arg(measured);
  Report(QStringLiteral("picture-changed"), Words(texts::PictureChangedDuringUpload()),
         {{QStringLiteral("sent"), sent}, {QStringLiteral("measured"), measured}});
}

void PortJob::UploadDataEnded(bool complete) {
  if (phase_ != Phase::Streaming) return;
  if (!complete) {
    Finish(kPortFailed, QStringLiteral("the picture was cut off"));
    return;
  }
  // The end command is out, so the module has left upload mode; what it
  // holds is not the picture that was chosen.
  if (!pictureChange_.isEmpty()) {
    Finish(kPictureChanged, pictureChange_);
    return;
  }
  Report(QStringLiteral("upload-end"), QStringLiteral("picture sent"));
  Await(Phase::UploadConfirm, job_.timeoutMs, "PICTURE UPLOAD OK");
}

void PortJob::MmsOrdered() {
  mmsOrdered_ = true;
  Report(QStringLiteral("mms-ordered"), QStringLiteral("MMS ordered"));
}

void PortJob::MmsRefused() { Finish(kBadUsage, QStringLiteral("the MMS send was refused")); }

}  // namespace zel::cli
