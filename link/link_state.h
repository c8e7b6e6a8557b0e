#pragma once
// The one program-wide record of the conversation with the module. It is
// owned by ModuleDialogue: others read it through ModuleDialogue::State() and
// change a flag only through the dialogue's named operation for that flag.

#include "link/receive_buffer.h"

#include <QByteArray>

namespace zel {

struct LinkState {
  ReceiveBuffer receiveBuffer;

  // Each awaits one reply; nothing times out. Each is written by exactly one
  // operation of ModuleDialogue (link/link_flags.cpp).
  bool uploadStartPending = false;
  bool pictureUploaded = false;
  bool simQueryPending = false;
  bool operatorQueryPending = false;
  bool signalQueryPending = false;
  bool baud115200Pending = false;
  bool baud9600Pending = false;

  // Copied here when the dialogue is made; the exit hook empties them, so a
  // command built after it goes out as its bare tail (see
  // docs/kept-on-purpose.md). Reading the wire constants at each use instead
  // would change that.
  QByteArray uploadStartCommand;
  QByteArray uploadEndCommand;
  QByteArray mmsSendCommand;
};

}  // namespace zel
