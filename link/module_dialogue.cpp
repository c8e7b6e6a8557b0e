#include "link/module_dialogue.h"

#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

namespace {

// The module needs a moment after its banner before it takes a command.
constexpr int kEchoOffDelayMs = 10;

}  // namespace

ModuleDialogue::ModuleDialogue(Panel& panel, ModulePort& port)
    : presenter_(panel, shutdown_),
      channel_(port, presenter_),
      test_(channel_, presenter_),
      rate_(channel_, presenter_, [this] { ClosePort(); }),
      words_{.uploadStart = wire::kUploadStartWord.toByteArray(),
             .uploadEnd = wire::kUploadEndWord.toByteArray(),
             .mmsSend = wire::kMmsSendWord.toByteArray()} {
  channel_.SetRestartHandler([this](const QByteArray& said) { OnRestart(said); });
  echoOffTimer_.setSingleShot(true);
  echoOffTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&echoOffTimer_, &QTimer::timeout,
                   [this] { SendEchoOff(std::exchange(echoOffAfterCut_, false)); });
}

void ModuleDialogue::SwitchEchoOff() { SendEchoOff(false); }

void ModuleDialogue::SendEchoOff(bool lineEndFirst) {
  // One echo-off serves every cause: a restart's that is still due would
  // otherwise follow the commands written after this one, into a picture.
  echoOffTimer_.stop();
  echoOffAfterCut_ = false;
  // The picture bytes that reached a restarted module are a command line to
  // it, and one that met an "AT" in the picture is open still: a line end
  // first closes it, or the echo-off would only add to it.
  const QByteArray echoOff = TextToBytes(wire::kEchoOff);
  const QByteArray bytes = lineEndFirst ? JoinBytes({wire::kLineEnd, echoOff}) : echoOff;
  AtCommand command{.bytes = bytes, .echoInAnswer = true, .answerFollowsEcho = lineEndFirst};
  command.onAnswer = [this, bytes](const AtAnswer& answer) {
    const bool confirmed = answer.end == AnswerEnd::Ok;
    // Answered after a banner, so by the module that is up again (the
    // channel drops what it had heard before): the restart's own echo-off,
    // still due, is served too, and must not follow the commands written
    // from now on, into a picture.
    if (confirmed) {
      echoOffTimer_.stop();
      echoOffAfterCut_ = false;
    }
    // The echoed command before its OK: the module confirms it heard it.
    if (confirmed && answer.echoed) {
      presenter_.AppendToMonitor(MonitorEntry::Reply,
                                 JoinText({texts::GprsLabelBreak(), answer.bytes}));
      // After a restart that cut an upload short the status line keeps saying so.
      if (!presenter_.YieldToRestartNotice()) presenter_.SetStatus(texts::StatusEchoOff());
    } else {
      presenter_.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), answer.bytes}));
    }
    DialogueEvents* events = channel_.Events();
    if (!events) return;
    if (confirmed) {
      events->ReplyMatched(ModuleReply::EchoOffConfirmed, answer.bytes);
    } else {
      events->ModuleRefused(bytes, answer.finalLine);
    }
  };
  // The restarted module is out of upload mode: its echo-off cannot land in
  // picture data, and goes out at once.
  channel_.Send(std::move(command), lineEndFirst);
}

void ModuleDialogue::OnRestart(const QByteArray& said) {
  presenter_.AppendToMonitor(MonitorEntry::Reply, JoinText({texts::GprsLabel(), said}));
  if (DialogueEvents* events = channel_.Events()) {
    events->ReplyMatched(ModuleReply::Banner, said);
  }
  // A banner while a picture streams: the module dropped out of upload mode
  // and lost the picture; the stream stops, and the status line says why.
  if (channel_.Held()) {
    echoOffAfterCut_ = true;
    SetPictureUploaded(false);
    presenter_.SetRestartNotice(texts::StatusUploadCutByRestart());
  }
  echoOffTimer_.start(kEchoOffDelayMs);
}

void ModuleDialogue::ClosePort() {
  echoOffTimer_.stop();
  echoOffAfterCut_ = false;
  channel_.ClosePort();
  presenter_.ShowPortClosed();
}

void ModuleDialogue::EnterPortOpenState() {
  channel_.NotePortOpened();
  presenter_.ShowPortOpen();
}

void ModuleDialogue::ReleaseLinkState() {
  words_.uploadStart = QByteArray();
  channel_.Release();
  words_.mmsSend = QByteArray();
  words_.uploadEnd = QByteArray();
}

void ModuleDialogue::BeginShutdown() {
  shutdown_.Begin();
  echoOffTimer_.stop();
  channel_.BeginShutdown();
}

}  // namespace zel
