#include "link/lines_set_aside.h"

#include "link/receive_buffer.h"
#include "link/reply_table.h"
#include "link/unsolicited_table.h"

namespace zel {

namespace {

constexpr QByteArrayView kAtPrefix = "AT";
constexpr QByteArrayView kNameEnds = "=?;\r\n";
constexpr char kAnswerColon = ':';

// The command's name after "AT", up to its arguments or its end: "+CREG"
// for "AT+CREG?\r\n". Empty for anything that is not an AT command.
QByteArrayView CommandName(QByteArrayView command) {
  if (command.size() < kAtPrefix.size() ||
      qstrnicmp(command.data(), kAtPrefix.data(), kAtPrefix.size()) != 0) {
    return {};
  }
  const QByteArrayView rest = command.sliced(kAtPrefix.size());
  qsizetype end = 0;
  while (end < rest.size() && !kNameEnds.contains(rest[end])) ++end;
  return rest.first(end);
}

bool BeginsWithIgnoringCase(QByteArrayView line, QByteArrayView prefix) {
  return line.size() >= prefix.size() &&
         qstrnicmp(line.data(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

bool EchoIsPartOfAReply(QByteArrayView command) {
  for (const ReplyRow& row : ReplyTable()) {
    if (row.test == ReplyTest::Contains && row.text.startsWith(command)) return true;
  }
  return false;
}

}  // namespace

void LinesSetAside::NoteCommandSent(QByteArrayView command, bool afterOthers) {
  if (!afterOthers) echoes_.clear();
  if (!command.isEmpty() && !EchoIsPartOfAReply(command)) echoes_.append(command.toByteArray());
  const QByteArrayView name = CommandName(command);
  answerPrefix_ = name.isEmpty() ? QByteArray() : name.toByteArray() + kAnswerColon;
}

AsideLine LinesSetAside::Sort(const ReceiveBuffer& buffer) {
  // An echo stands alone at the buffer's start: nothing came before it.
  // Echoes come in the order of their commands; one that never came (echo
  // off) is not waited for.
  if (buffer.CompletedLineStart() == 0) {
    for (qsizetype i = 0; i < echoes_.size(); ++i) {
      if (buffer.Equals(echoes_[i])) {
        echoes_.remove(0, i + 1);
        return AsideLine::Echo;
      }
    }
  }
  const QByteArrayView line = buffer.CompletedLine();
  if (!answerPrefix_.isEmpty() && BeginsWithIgnoringCase(line, answerPrefix_)) {
    return AsideLine::None;
  }
  return IsUnsolicited(line) ? AsideLine::Notice : AsideLine::None;
}

}  // namespace zel
