#pragma once
// One port's whole job on its own thread: the same Station as the window,
// driven by the command instead of clicks, and judged from the dialogue's
// named events.
// Lives and dies on the port's thread; hands each event to `sink`.

#include "cli/console_panel.h"
#include "cli/exit_codes.h"
#include "cli/identity.h"
#include "cli/job_request.h"
#include "cli/port_event.h"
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
  enum class Phase {
    Idle,
    EchoOff,        // ATE0 is out; its confirmation is awaited
    Identifying,    // --identify: an identity question's answer
    Starting,       // echo is off; the job's first command goes out next
    Checking,       // the connection test's chain
    AtReply,        // a raw command's final OK or ERROR
    Switching,      // the rate switch's OK
    UploadStart,    // the OK to the upload-start command
    Streaming,      // the picture is going out
    UploadConfirm,  // PICTURE UPLOAD OK
    Uploaded,       // confirmed; the send command goes out next
    MmsOutcome,     // MMS SEND OK or FAIL
    Finished,
  };

  class FixedPicture : public PictureChooser {
   public:
    explicit FixedPicture(QString path) : path_(std::move(path)) {}
    std::optional<QString> Choose() override { return path_; }

   private:
    QString path_;
  };

  // DialogueEvents
  void ByteReceived(uint8_t byte) override;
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

  void AskIdentity();
  void RunJob();
  void Next(void (PortJob::*step)());
  void OrderMms();
  void OnEchoOff();
  void OnModuleRestarted(const QByteArray& text);
  void OnDeviceLost();
  void Await(Phase phase, int ms, const char* what);
  void Report(const QString& name, const QString& text, const QJsonObject& fields = {});
  // --log-dir: the port, the dialogue and the panel feed one record, whose
  // lines go to the main thread with the other events.
  void KeepRecord();
  void Finish(int exitCode, const QString& givenReason);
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
  Phase phase_ = Phase::Idle;
  bool uploadAccepted_ = false;  // UploadStarted came for our BeginPictureUpload
  bool mmsOrdered_ = false;
  bool restartedMidJob_ = false;  // a banner came when the job could not begin again
  int restarts_ = 0;              // banners that began the job again
  static constexpr int kMaxRestarts = 3;
  QByteArray atReply_;
  IdentityQuestions identity_;
  QString pictureChange_;  // why the picture sent is not the one measured; empty when it is
  int reportedPercent_ = -1;
};

}  // namespace zel::cli
