// The writers of the awaiting flags, one per flag, so every change of a flag
// can be found by the name of its one operation.

#include "link/module_dialogue.h"

namespace zel {

void ModuleDialogue::SetUploadStartPending(bool pending) { state_.uploadStartPending = pending; }
void ModuleDialogue::SetPictureUploaded(bool uploaded) { state_.pictureUploaded = uploaded; }
void ModuleDialogue::SetSimQueryPending(bool pending) { state_.simQueryPending = pending; }
void ModuleDialogue::SetOperatorQueryPending(bool pending) {
  state_.operatorQueryPending = pending;
}
void ModuleDialogue::SetSignalQueryPending(bool pending) { state_.signalQueryPending = pending; }
void ModuleDialogue::SetBaud115200Pending(bool pending) { state_.baud115200Pending = pending; }
void ModuleDialogue::SetBaud9600Pending(bool pending) { state_.baud9600Pending = pending; }

}  // namespace zel
