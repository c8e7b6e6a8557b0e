#include "link/module_dialogue.h"

#include "link/wire.h"

namespace zel {

ModuleDialogue::ModuleDialogue(Panel& panel, ModulePort& port)
    : presenter_(panel, waits_),
      channel_(port, presenter_, waits_),
      test_(channel_, presenter_),
      rate_(channel_, presenter_, [this] { ClosePort(); }),
      upload_{.startCommand = wire::kUploadStartWord.toByteArray(),
              .endCommand = wire::kUploadEndWord.toByteArray(),
              .mmsSendCommand = wire::kMmsSendWord.toByteArray()},
      state_{.receiveBuffer = channel_.Buffer(),
             .uploadStartPending = upload_.startPending,
             .pictureUploaded = upload_.pictureUploaded,
             .simQueryPending = test_.Flags().simQueryPending,
             .operatorQueryPending = test_.Flags().operatorQueryPending,
             .signalQueryPending = test_.Flags().signalQueryPending,
             .baud115200Pending = rate_.Flags().baud115200Pending,
             .baud9600Pending = rate_.Flags().baud9600Pending,
             .uploadStartCommand = upload_.startCommand,
             .uploadEndCommand = upload_.endCommand,
             .mmsSendCommand = upload_.mmsSendCommand} {
  channel_.SetDispatch(state_, *this);
}

void ModuleDialogue::ClosePort() {
  channel_.ClosePort();
  presenter_.ShowPortClosed();
}

void ModuleDialogue::EnterPortOpenState() {
  channel_.NotePortOpened();
  presenter_.ShowPortOpen();
}

void ModuleDialogue::ReleaseLinkState() {
  if (released_) return;
  released_ = true;
  upload_.startCommand = QByteArray();
  channel_.ReleaseBuffer();
  upload_.mmsSendCommand = QByteArray();
  upload_.endCommand = QByteArray();
}

void ModuleDialogue::BeginShutdown() {
  waits_.BeginShutdown();
  channel_.StopQuietReport();
}

}  // namespace zel
