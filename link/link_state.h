#pragma once
// The conversation's record as the reply table and the front ends read it:
// a view made once, when the dialogue is put together, whose every field
// refers to the state of its one owner. The receive buffer is the command
// channel's, the query flags the connection test's, the rate flags the rate
// switch's, and the upload's flags and command words the dialogue's. Each
// changes only through its owner's named operation.

#include "link/receive_buffer.h"

#include <QByteArray>

namespace zel {

struct LinkState {
  const ReceiveBuffer& receiveBuffer;

  // Each awaits one reply; nothing times out.
  const bool& uploadStartPending;
  const bool& pictureUploaded;
  const bool& simQueryPending;
  const bool& operatorQueryPending;
  const bool& signalQueryPending;
  const bool& baud115200Pending;
  const bool& baud9600Pending;

  // Copied when the dialogue is made; the exit hook empties them, so a
  // command built after it goes out as its bare tail (see
  // docs/kept-on-purpose.md). Reading the wire constants at each use instead
  // would change that.
  const QByteArray& uploadStartCommand;
  const QByteArray& uploadEndCommand;
  const QByteArray& mmsSendCommand;
};

}  // namespace zel
