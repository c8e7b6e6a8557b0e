#include "tools/modsim/reply_table.h"

#include "link/wire.h"

namespace zel::modsim {
namespace {

using namespace zel::wire;

// A command as the module sees it: without the line end that the host adds.
QByteArray Word(QByteArrayView command) {
  return command.endsWith(kLineEnd) ? command.chopped(kLineEnd.size()).toByteArray() : command.toByteArray();
}

// Information lines are framed like every reply and followed by the OK.
QByteArray InfoReply(QByteArrayView prefix, QByteArrayView value) {
  return kLineEnd.toByteArray() + prefix.toByteArray() + value.toByteArray() + kLineEnd.toByteArray() +
         kOk.toByteArray();
}

}  // namespace

QByteArray UploadEndLine() { return kUploadEndWord.toByteArray() + kLineEnd.toByteArray(); }

QByteArray MmsOutcomeReply(MmsOutcome outcome) {
  switch (outcome) {
    case MmsOutcome::Ok: return kMmsSendOk.toByteArray();
    case MmsOutcome::Fail: return kMmsSendFail.toByteArray();
    case MmsOutcome::None: break;
  }
  return {};
}

ReplyTable BuildReplyTable(const SimOptions& o) {
  ReplyTable table;
  // Faults come first so they override any ordinary answer.
  for (const QByteArray& prefix : o.silentOn) table.append({prefix, Match::Prefix, {}, SessionAction::Swallow});
  for (const QByteArray& prefix : o.errorOn) table.append({prefix, Match::Prefix, kError.toByteArray(), SessionAction::None});

  // The tool never sends these two; a module answers them all the same.
  const QByteArray at = "AT";
  const QByteArray echoOn = "ATE1";
  const QByteArray echoOff = Word(kEchoOff);
  // Both rate commands share their word up to and including the '='.
  const QByteArray rateWord = kRate9600.first(kRate9600.indexOf('=') + 1).toByteArray();

  const QByteArray ok = kOk.toByteArray();
  const QByteArray error = kError.toByteArray();
  const QByteArray sim = InfoReply(kSimPrefix, o.simPresent ? "1" : "0");
  const QByteArray cops = InfoReply(kOperatorPrefix, o.registered ? "0,0,\"CHINA MOBILE\"" : "0");
  const QByteArray csq = InfoReply(kSignalPrefix.toByteArray() + ' ', QByteArray::number(o.signal) + ",99");
  table += ReplyTable{
      {echoOff, Match::Equals, ok, SessionAction::EchoOff},
      {echoOn, Match::Equals, ok, SessionAction::EchoOn},
      {at, Match::Equals, ok, SessionAction::None},
      {Word(kSimQuery), Match::Equals, sim, SessionAction::None},
      {Word(kOperatorQuery), Match::Equals, cops, SessionAction::None},
      {Word(kSignalQuery), Match::Equals, csq, SessionAction::None},
      {rateWord, Match::Prefix, ok, SessionAction::SetRate},
      {kUploadStartWord.toByteArray(), Match::Equals, ok, SessionAction::StartUpload},
      {kMmsSendWord.toByteArray() + '=', Match::Prefix, kMmsSending.toByteArray(), SessionAction::SendMms},
      // Any other AT command is one this module does not support.
      {at, Match::Prefix, error, SessionAction::None},
  };
  return table;
}

const ReplyRow* FindReplyRow(const ReplyTable& table, QByteArrayView line) {
  for (const ReplyRow& row : table) {
    const bool hit = row.match == Match::Equals ? line == row.command : line.startsWith(row.command);
    if (hit) return &row;
  }
  return nullptr;
}

}  // namespace zel::modsim
