#pragma once
// What the module answers, as data: one row per command, tried in order, the
// first row that matches wins. The switches pick the texts when the table is
// built; the session only carries out the row's action.

#include "tools/modsim/sim_options.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zel::modsim {

enum class Match { Equals, Prefix };

enum class SessionAction {
  None,
  Swallow,  // no reply, no effect: the command is lost
  EchoOff,
  EchoOn,
  SetRate,      // reply at the old rate, then run at the rate after '='
  StartUpload,  // raw picture bytes follow until the upload-end line
  SendMms,      // interim reply now, the outcome after a pause
};

struct ReplyRow {
  QByteArray command;
  Match match;
  QByteArray reply;  // sent when the action accepts the command
  SessionAction action;
};

using ReplyTable = QList<ReplyRow>;

// `hostSession`: which host session the table serves (the first open is 1),
// for the faults that come in one session only.
ReplyTable BuildReplyTable(const SimOptions& options, int hostSession = 1);
// nullptr: not a command this module knows how to treat (it stays quiet).
const ReplyRow* FindReplyRow(const ReplyTable& table, QByteArrayView line);

// Words the session needs besides the table.
QByteArray UploadEndLine();                      // "AT^MMSUPEND\r\n", which ends a picture
QByteArray MmsOutcomeReply(MmsOutcome outcome);  // empty for None

}  // namespace zel::modsim
