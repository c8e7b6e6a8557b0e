#pragma once
// One port's whole job on its own thread: the same Station as the window,
// driven by the command instead of clicks, and judged from the dialogue's
// named events.
// Lives and dies on the port's thread; hands each event to `sink`.
//
// The job is a short chain: the open, echo off, the identity when asked
// for, then the command itself. Each answer the module gives is bound to
// the command written last (the dialogue empties its buffer at every
// write), and no step begins while an ATE0 the dialogue wrote is still
// unanswered: a late OK to it would otherwise answer the step's command.

#include "cli/console_panel.h"
#include "cli/exit_codes.h"
#include "cli/identity.h"
#include "cli/job_request.h"
#include "cli/port_event.h"
#include "cli/step_measurements.h"
#include "link/conversation_recorder.h"
#include "link/dialogue_events.h"
#include "link/module_dialogue.h"
#include "mms/picture_chooser.h"
#include "mms/picture_upload.h"
#include "serial/serial_port.h"
#include "station/station.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace zel::cli {

class PortJob : public QObject, private DialogueEvents {
  Q_OBJECT
 public:
  PortJob(int index, const PortRequest& port, const JobRequest& job, EventSink sink);
  ~PortJob() override;

  // Opens the port and runs the job; the thread's loop ends when it is over.
  void Start();
  // Interrupted: every wait ends, the port closes, nothing more is written
  // or reported.
  void Abort();

 private:
  // The links of the chain, in the order they run.
  enum class Step { Open, EchoOff, Identity, Command, Done };

  // What the upload has come to, as the dialogue's events told it; a job
  // that begins again starts from nothing.
  struct Upload {
    bool startOut = false;    // the start command is out for our picture
    bool streaming = false;   // the module's OK came: the picture streams
    bool dataEnded = false;   // every byte and the end command are out
    bool confirmed = false;   // PICTURE UPLOAD OK came
    bool mmsOrdered = false;  // the send command is out
    // The module restarted after it was asked for something it may have
    // done; a failure from then on is the restart's.
    bool restartedAfterAsking = false;
    QString pictureChange;  // why the picture sent is not the one measured; empty when it is
    int reportedPercent = -1;
  };

  class FixedPicture : public PictureChooser {
   public:
    explicit FixedPicture(QString path) : path_(std::move(path)) {}
    std::optional<QString> Choose() override { return path_; }

   private:
    QString path_;
  };

  // DialogueEvents
  void CommandWritten(const QByteArray& command) override;
  void AnswerEnded(ModuleReply result, const QByteArray& answer) override;
  void ReplyMatched(ModuleReply reply, const QByteArray& text) override;
  void LineSetAside(AsideLine kind, const QByteArray& bytes) override;
  void VerdictGiven(Verdict verdict) override;
  void RateSwitched(int bitsPerSecond) override;
  void UploadStarted(qint64 length) override;
  void UploadRefused() override;
  void UploadProgress(qint64 sent, qint64 total) override;
  void PictureChanged(qint64 sent, qint64 measured) override;
  void UploadDataEnded(bool complete) override;
  void MmsOrdered() override;
  void MmsRefused() override;

  // The steps.
  void EchoOffAnswered();
  void AskIdentity();
  void RunCommand();
  void RawCommandAnswered(ModuleReply result, const QByteArray& answer);
  void OrderMms();
  void OnModuleRestarted(const QByteArray& text);
  void OnDeviceLost();
  void OnReplyTimeout();

  // Moves the chain on; a step queued for the link left behind is dropped.
  void SetStep(Step step);
  // Runs `step` once the dialogue has delivered the event at hand and ends
  // no wait of its own, unless the chain has moved on meanwhile.
  void Next(void (PortJob::*step)());
  void Await(const char* what, int ms);
  void Report(const QString& name, const QString& text, const QJsonObject& fields = {});
  // The window's words, without the line breaks that frame them in the monitor.
  static QString Words(const QByteArray& gbkText);
  // --log-dir: the port, the dialogue and the panel feed one record, whose
  // lines go to the main thread with the other events.
  void KeepRecord();
  // The command's own failure: once the module restarted after it was asked
  // for something, the failure names the restart.
  void FailCommand(int exitCode, const QString& reason);
  // The job's outcome. It is given once the dialogue has finished with the
  // reply at hand, so the record holds that reply's lines before the result.
  void Finish(int exitCode, const QString& reason);
  void Conclude(int exitCode, const QString& reason);
  void Stop();

  const int index_;
  const PortRequest port_;
  const JobRequest job_;
  const EventSink sink_;

  ConsolePanel panel_;
  FixedPicture chooser_;
  Station station_;
  // The station's own, by the names the steps use.
  SerialPort& serial_;
  ModuleDialogue& dialogue_;
  PictureUpload& upload_;
  std::unique_ptr<ConversationRecorder> recorder_;

  QTimer replyTimer_;
  const char* awaited_ = "";
  Step step_ = Step::Open;
  int moves_ = 0;               // the chain's moves so far: a queued step's ticket
  bool finishing_ = false;      // the outcome is given; nothing more counts
  int echoOffsUnanswered_ = 0;  // ATE0s written since the module last started
  QByteArray lastCommand_;      // written last: what an answer now answers
  int restarts_ = 0;            // banners that began the job again
  static constexpr int kMaxRestarts = 3;
  IdentityQuestions identity_;
  // The identity question or raw command whose answer the step awaits;
  // empty when none.
  QByteArray question_;
  Upload uploadFacts_;
  // What the steps measured, reported after their events.
  StepMeasurements measures_;
};

}  // namespace zel::cli
