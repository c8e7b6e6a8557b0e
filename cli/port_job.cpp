#include "cli/port_job.h"

#include "link/gbk.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

#include <QThread>
#include <utility>

namespace zel::cli {

QString PortJob::Words(const QByteArray& gbkText) { return gbk::Decode(gbkText).trimmed(); }

PortJob::PortJob(int index, const PortRequest& port, const JobRequest& job, EventSink sink)
    : index_(index),
      port_(port),
      job_(job),
      sink_(std::move(sink)),
      chooser_(job.picture),
      station_(panel_, chooser_),
      serial_(station_.Port()),
      dialogue_(station_.Dialogue()),
      upload_(station_.Upload()),
      measures_(index, sink_) {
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
  connect(&replyTimer_, &QTimer::timeout, this, &PortJob::OnReplyTimeout);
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
  if (finishing_) return;  // the open failed
  Report(QStringLiteral("open"), Words(texts::StatusConnected()),
         {{QStringLiteral("device"), port_.device}});
  SetStep(Step::EchoOff);
  Await("the echo-off confirmation", job_.timeoutMs);
}

void PortJob::Abort() {
  if (step_ == Step::Done) return;
  SetStep(Step::Done);
  Stop();
}

void PortJob::SetStep(Step step) {
  step_ = step;
  ++moves_;
}

void PortJob::Await(const char* what, int ms) {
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
  measures_.After(name, fields);
}

void PortJob::FailCommand(int exitCode, const QString& reason) {
  if (uploadFacts_.restartedAfterAsking) {
    Finish(kPortFailed,
           QStringLiteral("the module restarted during the upload (then: %1)").arg(reason));
    return;
  }
  Finish(exitCode, reason);
}

void PortJob::Finish(int exitCode, const QString& reason) {
  if (finishing_ || step_ == Step::Done) return;
  finishing_ = true;
  replyTimer_.stop();
  // The reply that ended the job is still being delivered: its row logs it
  // once this notice returns.
  QMetaObject::invokeMethod(
      this, [this, exitCode, reason] { Conclude(exitCode, reason); }, Qt::QueuedConnection);
}

void PortJob::Conclude(int exitCode, const QString& reason) {
  if (step_ == Step::Done) return;  // interrupted meanwhile
  SetStep(Step::Done);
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
void PortJob::OnDeviceLost() {
  if (step_ == Step::Command) {
    FailCommand(kPortFailed, Words(texts::StatusDisconnected()));
  } else {
    Finish(kPortFailed, Words(texts::StatusDisconnected()));
  }
}

void PortJob::OnReplyTimeout() {
  if (step_ == Step::Identity) {
    identity_.GiveUp();  // an identity left unknown fails no job
    question_.clear();
    AskIdentity();
    return;
  }
  const QString reason = QStringLiteral("no reply within %1 s (awaiting %2)")
                             .arg(replyTimer_.interval() / 1000.0)
                             .arg(QLatin1String(awaited_));
  if (step_ == Step::Command) {
    FailCommand(kTimedOut, reason);
  } else {
    Finish(kTimedOut, reason);
  }
}

// A notice comes from inside the dispatcher, before the matched row has
// done its part (set its flag, cleared the buffer): the next command goes
// out once that delivery is over, as a click would. Nor does it go out
// while the dialogue waits in the middle of a step of its own (the banner's
// echo-off is still to go out after its pause): the dialogue's command
// would then follow ours onto the line, into a picture's data.
void PortJob::Next(void (PortJob::*step)()) {
  const int ticket = moves_;
  QMetaObject::invokeMethod(
      this,
      [this, step, ticket] {
        if (moves_ != ticket || finishing_) return;
        if (dialogue_.Waiting()) {
          QTimer::singleShot(1, this, [this, step, ticket] {
            if (moves_ == ticket && !finishing_) Next(step);
          });
          return;
        }
        (this->*step)();
      },
      Qt::QueuedConnection);
}

// --- the chain ---

// Echo is off once every ATE0 written since the module last started has its
// answer: after a banner the open's ATE0 may be answered too, or lost with
// the restart, and the banner's own follows it either way.
void PortJob::EchoOffAnswered() {
  if (echoOffsUnanswered_ == 0) return;  // an ATE0 the module's restart made void
  if (--echoOffsUnanswered_ > 0 || step_ != Step::EchoOff) return;
  replyTimer_.stop();
  Report(QStringLiteral("echo-off"), Words(texts::StatusEchoOff()));
  identity_.Restart();
  SetStep(job_.identify ? Step::Identity : Step::Command);
  Next(job_.identify ? &PortJob::AskIdentity : &PortJob::RunCommand);
}

// Each question in turn; the command itself once both have their answer.
void PortJob::AskIdentity() {
  const QByteArray command = identity_.NextCommand();
  if (command.isEmpty()) {
    Report(QStringLiteral("identity"), identity_.Identity().Text(), identity_.Identity().Fields());
    replyTimer_.stop();
    SetStep(Step::Command);
    RunCommand();
    return;
  }
  question_ = command;
  Await("the identity answer", job_.timeoutMs);
  dialogue_.SendToModule(command, true);
}

void PortJob::RunCommand() {
  switch (job_.command) {
    case Command::Check:
      Await("the SIM answer", job_.timeoutMs);
      dialogue_.Test().Start();
      return;
    case Command::At:
      question_ = TextToBytes(JoinText({job_.atCommand, wire::kLineEnd}));
      Await("the final OK or ERROR", job_.timeoutMs);
      dialogue_.SendToModule(question_, true);
      return;
    case Command::Rate:
      dialogue_.Rate().SetNextSwitchRate(job_.switchTo == 115200 ? SwitchRate::Bps115200
                                                                 : SwitchRate::Bps9600);
      Await("the OK to the rate switch", job_.timeoutMs);
      dialogue_.Rate().SwitchModuleBaudRate();
      return;
    case Command::Upload:
    case Command::Send:
      if (upload_.Streaming()) {
        // A stream the restart cut short is still unwinding beneath us.
        const int ticket = moves_;
        QTimer::singleShot(1, this, [this, ticket] {
          if (moves_ == ticket && !finishing_) RunCommand();
        });
        return;
      }
      uploadFacts_ = {};
      Await("the OK to the upload start", job_.timeoutMs);
      upload_.BeginPictureUpload();
      if (!uploadFacts_.startOut)
        Finish(kBadUsage, QStringLiteral("the picture could not be read"));
      return;
  }
}

void PortJob::RawCommandAnswered(ModuleReply result, const QByteArray& answer) {
  QByteArray last;
  for (const QByteArray& line : answer.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    Report(QStringLiteral("reply"), gbk::Decode(trimmed));
    last = trimmed;
  }
  Finish(result == ModuleReply::Ok ? kSucceeded : kModuleFailed, gbk::Decode(last));
}

void PortJob::OrderMms() {
  Await("the MMS outcome", job_.mmsTimeoutMs);
  station_.SendMms();
}

// A module that restarts (its start-up banner; often just after the open,
// when the adapter powers it) has forgotten the conversation, and the
// dialogue cuts a picture stream short. Until the module has been asked for
// something it may or may not have done (an announced upload it may still
// confirm, a picture it may hold, an MMS), the job simply begins again once
// echo is off (the dialogue sends ATE0 on the banner itself). After that the
// module has the last word, and the command's failure names the restart.
void PortJob::OnModuleRestarted(const QByteArray& text) {
  Report(QStringLiteral("banner"), gbk::Decode(text).trimmed());
  echoOffsUnanswered_ = 0;
  question_.clear();
  if (step_ == Step::Open) return;  // the open's own echo-off is still to go out
  const Upload& upload = uploadFacts_;
  if (step_ == Step::Command &&
      (upload.mmsOrdered || upload.dataEnded || (upload.startOut && !upload.streaming))) {
    uploadFacts_.restartedAfterAsking = true;
    return;
  }
  if (++restarts_ > kMaxRestarts) {
    Finish(kPortFailed, QStringLiteral("the module keeps restarting"));
    return;
  }
  // What the cut stream still reports as it unwinds is no longer the job's.
  uploadFacts_ = {};
  SetStep(Step::EchoOff);
  Await("the echo-off confirmation", job_.timeoutMs);
}

}  // namespace zel::cli
