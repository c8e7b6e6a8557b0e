#pragma once
// What the module says besides the answers it is asked for: its unsolicited
// result codes, and the echo of the command last sent when its echo is on
// again (it restarted without its banner reaching us). A complete line of
// either is set aside before the reply rows test the buffer, so the next
// reply is matched from its own first byte.

#include "link/dialogue_events.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zel {

class ReceiveBuffer;

class LinesSetAside {
 public:
  // The command just written, its "\r\n" included. `afterOthers`: written
  // right after other commands whose echoes and answers may still come
  // (commands held back while a picture streamed); otherwise whatever the
  // module had sent was discarded with the write.
  void NoteCommandSent(QByteArrayView command, bool afterOthers);

  // What the line that the buffer's last byte ended is: a notice, the echo
  // of a command sent, or neither. An echo stands alone at the buffer's
  // start; once recognised it is not looked for again. A line that answers
  // the command last sent by name (its information line, "+CREG: 0,1" for
  // "AT+CREG?") is its answer, never a notice.
  AsideLine Sort(const ReceiveBuffer& buffer);

 private:
  // The commands whose echo may still come, oldest first. A command whose
  // echo a reply row reads as part of its answer (the echo-off
  // confirmation, "ATE0\r\n\r\nOK\r\n") is not among them.
  QList<QByteArray> echoes_;
  // "+CREG:" for "AT+CREG?": how the command's own information lines begin.
  QByteArray answerPrefix_;
};

}  // namespace zel
