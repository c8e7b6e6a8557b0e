#include "cli/port_job.h"

#include "cli/exit_codes.h"
#include "cli/job_words.h"
#include "link/gbk.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "serial/serial_port.h"

#include <QThread>
#include <utility>

namespace zel::cli {

PortJob::PortJob(int index, const PortRequest& port, const JobRequest& job, EventSink sink)
    : index_(index),
      port_(port),
      job_(job),
      sink_(std::move(sink)),
      chooser_(job.picture),
      station_(panel_, chooser_),
      measures_(index, sink_) {
  AtChannel& channel = station_.Dialogue().Channel();
  channel.SetEvents(this);
  channel.SetTimeoutPolicy(
      [this](const QByteArray& command) { return TimeLimitMs(job_, command); });
  // The station has shown the port closed already.
  connect(&station_, &Station::deviceLost, this,
          [this] { Finish(kPortFailed, Words(texts::StatusDisconnected())); });
  panel_.onOpenFailure = [this](const QString& reason) {
    Finish(kPortFailed, Words(texts::OpenFailed()) + QStringLiteral(": ") + reason);
  };
  if (!job_.keepRecord) return;
  // --log-dir: the port, the dialogue and the panel feed one record, whose
  // lines go to the main thread with the other events.
  recorder_ = std::make_unique<ConversationRecorder>(
      [this](const QByteArray& line) { sink_(PortEvent::RecordLine(index_, line)); });
  station_.SetRecorder(recorder_.get());
  panel_.recorder = recorder_.get();
}

PortJob::~PortJob() {
  station_.Dialogue().Channel().SetEvents(nullptr);
  station_.SetRecorder(nullptr);
  panel_.recorder = nullptr;
}

void PortJob::Start() {
  panel_.Type(port_, job_);
  // COMn goes to the port layer as the window gives it: a failure reads the same.
  station_.Port().Settings().devicePath = port_.namedAsCom ? QString() : port_.device;
  // The window's open: reset, open, and a moment later echo off.
  station_.TogglePort();
  if (finishing_) return;  // the open failed
  Report(QStringLiteral("open"), Words(texts::StatusConnected()),
         {{QStringLiteral("device"), port_.device}});
  step_ = Step::EchoOff;
}

void PortJob::Abort() {
  if (step_ == Step::Done) return;
  step_ = Step::Done;
  station_.BeginShutdown();
  QThread::currentThread()->quit();
}

void PortJob::Finish(int exitCode, QString reason) {
  if (finishing_ || step_ == Step::Done) return;
  finishing_ = true;
  if (upload_.restarted && exitCode != kSucceeded) {
    reason = QStringLiteral("the module restarted during the upload (then: %1)").arg(reason);
    exitCode = kPortFailed;
  }
  QMetaObject::invokeMethod(
      this,
      [this, exitCode, reason] {
        if (step_ == Step::Done) return;  // interrupted meanwhile
        Abort();
        if (recorder_) recorder_->Event("result", QString::number(exitCode) + ' ' + reason);
        sink_(PortEvent::Result(index_, exitCode, reason));
      },
      Qt::QueuedConnection);
}

void PortJob::EchoOffAnswered() {
  Report(QStringLiteral("echo-off"), Words(texts::StatusEchoOff()));
  identity_.Restart();
  step_ = job_.identify ? Step::Identity : Step::Command;
  job_.identify ? AskIdentity() : RunCommand();
}

void PortJob::AskIdentity() {  // each question in turn, then the command
  const QByteArray question = identity_.NextCommand();
  if (question.isEmpty()) {
    Report(QStringLiteral("identity"), identity_.Identity().Text(), identity_.Identity().Fields());
    step_ = Step::Command;
    return RunCommand();
  }
  AtCommand command = AskedByTheRunner(question);
  command.onAnswer = [this](const AtAnswer& answer) {
    if (finishing_ || step_ != Step::Identity) return;
    identity_.Answered(answer.bytes);
    AskIdentity();
  };
  station_.Dialogue().Channel().Send(std::move(command));
}

void PortJob::RunCommand() {
  switch (job_.command) {
    case Command::Check:
      return station_.StartConnectionTest();
    case Command::At: {
      AtCommand command = AskedByTheRunner(TextToBytes(JoinText({job_.atCommand, wire::kLineEnd})));
      command.onAnswer = [this](const AtAnswer& answer) {
        const QList<QByteArray> lines = AnswerLines(answer.bytes);
        for (const QByteArray& line : lines) Report(QStringLiteral("reply"), gbk::Decode(line));
        Finish(answer.end == AnswerEnd::Ok ? kSucceeded : kModuleFailed,
               gbk::Decode(lines.value(lines.size() - 1)));
      };
      return station_.Dialogue().Channel().Send(std::move(command));
    }
    case Command::Rate:
      station_.Dialogue().Rate().SetNextSwitchRate(job_.switchTo == 115200 ? SwitchRate::Bps115200
                                                                           : SwitchRate::Bps9600);
      return station_.SwitchModuleBaudRate();
    case Command::Upload:
    case Command::Send:
      // A stream a restart cut short ends first; the upload begins then.
      commandWaitsForStream_ = streamUnwinding_;
      if (streamUnwinding_) return;
      upload_ = {};
      return station_.BeginPictureUpload();
  }
}

// A restarted module (its banner; often just after the open, when the
// adapter powers it) forgot every command. Until it was asked for something
// it may have done (an announced upload, a picture, an MMS), the job begins
// again once echo is off (the dialogue's own ATE0); after, it fails so.
void PortJob::OnModuleRestarted(const QByteArray& text) {
  Report(QStringLiteral("banner"), gbk::Decode(text).trimmed());
  if (step_ == Step::Open) return;  // the open's own echo-off is still to go out
  if (step_ == Step::Command && upload_.RestartLosesWhatWasAsked()) {
    upload_.restarted = true;
    return Finish(kPortFailed, QStringLiteral("what it was asked for was lost"));
  }
  constexpr int kMostRestarts = 3;
  if (++restarts_ > kMostRestarts)
    return Finish(kPortFailed, QStringLiteral("the module keeps restarting"));
  upload_ = {};
  step_ = Step::EchoOff;
}

// The dialogue's events: each moves the chain on, or ends the job.
void PortJob::ReplyMatched(ModuleReply reply, const QByteArray& text) {
  if (finishing_) return;
  measures_.Heard(reply, text);
  if (reply == ModuleReply::Banner) return OnModuleRestarted(text);
  if (reply == ModuleReply::EchoOffConfirmed && step_ == Step::EchoOff) return EchoOffAnswered();
  if (step_ != Step::Command) return;
  const bool mms = upload_.mmsOrdered;
  if (reply == ModuleReply::PictureUploadOk && upload_.dataEnded) {
    const QString words = Words(texts::StatusPictureUploaded());
    Report(QStringLiteral("uploaded"), words);
    if (job_.command == Command::Upload) return Finish(kSucceeded, words);
    station_.SendMms();
    if (finishing_) return;  // refused
    upload_.mmsOrdered = true;
    Report(QStringLiteral("mms-ordered"), QStringLiteral("MMS ordered"));
  } else if (reply == ModuleReply::MmsSending && mms) {
    Report(QStringLiteral("mms-sending"), Words(texts::StatusMmsSending()));
  } else if (reply == ModuleReply::MmsSendOk && mms) {
    Report(QStringLiteral("mms-sent"), Words(texts::StatusMmsSent()));
    Finish(kSucceeded, Words(texts::StatusMmsSent()));
  } else if (reply == ModuleReply::MmsSendFail && mms) {
    Report(QStringLiteral("mms-failed"), Words(texts::StatusMmsFailed()));
    Finish(kModuleFailed, Words(texts::StatusMmsFailed()));
  }
}

// A failure the module states ends its step, and the job, at once.
void PortJob::ModuleRefused(const QByteArray& command, const QByteArray& line) {
  if (finishing_ || step_ == Step::Open || step_ == Step::Identity) return;
  const RefusalEvent refusal = EventOfRefusal(line);
  Report(refusal.event, refusal.words);
  Finish(kModuleFailed,
         QLatin1String(StepOf(command).step) + QStringLiteral(": ") + gbk::Decode(line).trimmed());
}

// What the module said on its own is shown and judged by nothing.
void PortJob::Notice(QByteArrayView kind, const QByteArray& bytes) {
  if (finishing_) return;
  Report(QStringLiteral("notice"), gbk::Decode(bytes).trimmed(),
         {{QStringLiteral("kind"), QString::fromLatin1(kind)}});
}

void PortJob::CommandTimedOut(const QByteArray& command) {
  if (finishing_) return;
  if (step_ == Step::Identity) {
    identity_.GiveUp();  // an identity left unknown fails no job
    return AskIdentity();
  }
  Finish(kTimedOut, QStringLiteral("no reply within %1 s (awaiting %2)")
                        .arg(TimeLimitMs(job_, command) / 1000.0)
                        .arg(QLatin1String(StepOf(command).awaited)));
}

void PortJob::VerdictGiven(Verdict verdict) {
  if (finishing_ || step_ != Step::Command || job_.command != Command::Check) return;
  const VerdictEvent said = EventOf(verdict);
  Report(QLatin1String(said.event), said.words, {{QStringLiteral("ok"), said.ok}});
  if (said.last) Finish(said.ok ? kSucceeded : kModuleFailed, said.words);
}

void PortJob::RateSwitched(int bitsPerSecond) {
  if (finishing_ || step_ != Step::Command || job_.command != Command::Rate) return;
  const QString words =
      Words(bitsPerSecond == 9600 ? texts::StatusRate9600Set() : texts::StatusRate115200Set());
  Report(QStringLiteral("rate"), words, {{QStringLiteral("rate"), bitsPerSecond}});
  Finish(kSucceeded, words);
}

void PortJob::UploadStarted(qint64 length) {
  upload_.startOut = true;
  Report(QStringLiteral("upload-start"),
         Words(texts::PictureLengthPrefix()) + QString::number(length),
         {{QStringLiteral("length"), length}});
}

void PortJob::UploadProgress(qint64 sent, qint64 total) {
  if (step_ != Step::Command || !upload_.streaming || upload_.dataEnded || total <= 0) return;
  const int percent = static_cast<int>(sent * 100 / total);
  if (std::exchange(upload_.reportedPercent, percent) == percent) return;
  sink_(PortEvent::Progress(index_, sent, total, percent));
}

// The end command is out all the same, so the module has left upload mode;
// what it holds is not the picture that was chosen.
void PortJob::PictureChanged(qint64 sent, qint64 measured) {
  if (finishing_ || step_ != Step::Command || !upload_.streaming) return;
  Report(QStringLiteral("picture-changed"), Words(texts::PictureChangedDuringUpload()),
         {{QStringLiteral("sent"), sent}, {QStringLiteral("measured"), measured}});
  Finish(kPictureChanged,
         QStringLiteral("the picture changed while it was being sent: %1 of %2 bytes sent")
             .arg(sent)
             .arg(measured));
}

void PortJob::UploadDataEnded(bool complete) {
  streamUnwinding_ = false;
  if (std::exchange(commandWaitsForStream_, false) && !finishing_) return RunCommand();
  if (finishing_ || step_ != Step::Command || !upload_.streaming || upload_.dataEnded) return;
  if (!complete) return Finish(kPortFailed, QStringLiteral("the picture was cut off"));
  upload_.dataEnded = true;
  Report(QStringLiteral("upload-end"), QStringLiteral("picture sent"));
}

}  // namespace zel::cli
