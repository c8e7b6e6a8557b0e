#pragma once
// One port's whole job on its own thread: the same Station as the window,
// driven by the command instead of clicks and judged from the dialogue's
// named events, each handed to `sink`. A chain of commands on the AT channel
// (the open's echo-off, the identity when asked for, the command itself),
// each with its own time limit; a failure the module states ends the job.

#include "cli/console_panel.h"
#include "cli/fixed_picture.h"
#include "cli/identity.h"
#include "cli/port_event.h"
#include "cli/step_measurements.h"
#include "cli/upload_steps.h"
#include "link/conversation_recorder.h"
#include "station/station.h"

#include <QObject>
#include <memory>

namespace zel::cli {

class PortJob : public QObject, private DialogueEvents {
  Q_OBJECT
 public:
  PortJob(int index, const PortRequest& port, const JobRequest& job, EventSink sink);
  ~PortJob() override;

  // Opens the port and runs the job; the thread's loop ends when it is over.
  void Start();
  // Interrupted: the port closes, nothing more is written or reported.
  void Abort();

 private:
  enum class Step { Open, EchoOff, Identity, Command, Done };  // in the order they run

  void ReplyMatched(ModuleReply reply, const QByteArray& text) override;
  void ModuleRefused(const QByteArray& command, const QByteArray& line) override;
  void Notice(QByteArrayView kind, const QByteArray& bytes) override;
  void CommandTimedOut(const QByteArray& command) override;
  void VerdictGiven(Verdict verdict) override;
  void RateSwitched(int bitsPerSecond) override;
  void UploadStarted(qint64 length) override;
  void UploadRefused() override { Finish(2, QStringLiteral("the picture could not be read")); }
  // A stream began: ours once its start command is out (a cut one may unwind still).
  void StreamStarted() override {
    streamUnwinding_ = true;
    upload_.streaming = step_ == Step::Command && upload_.startOut;
  }
  void UploadProgress(qint64 sent, qint64 total) override;
  void PictureChanged(qint64 sent, qint64 measured) override;
  void UploadDataEnded(bool complete) override;
  void MmsRefused() override { Finish(2, QStringLiteral("the MMS send was refused")); }

  void EchoOffAnswered();
  void AskIdentity();
  void RunCommand();
  void OnModuleRestarted(const QByteArray& text);

  void Report(const QString& name, const QString& text, const QJsonObject& fields = {}) {
    sink_(PortEvent::Named(index_, name, text, fields));
    measures_.After(name, fields);  // what the step measured, after its event
  }
  // The job's outcome, given once the handler at hand has finished (the
  // record holds that reply's lines first). A failure after the module
  // restarted having been asked for something names the restart.
  void Finish(int exitCode, QString reason);

  const int index_;
  const PortRequest port_;
  const JobRequest job_;
  const EventSink sink_;

  ConsolePanel panel_;
  FixedPicture chooser_;
  Station station_;
  std::unique_ptr<ConversationRecorder> recorder_;

  Step step_ = Step::Open;
  bool finishing_ = false;  // the outcome is given; nothing more counts
  int restarts_ = 0;        // banners that began the job again
  IdentityQuestions identity_;
  UploadSteps upload_;
  bool streamUnwinding_ = false;  // a cut stream has not ended yet
  bool commandWaitsForStream_ = false;
  StepMeasurements measures_;
};

}  // namespace zel::cli
