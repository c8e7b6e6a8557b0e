/*
 * Builds the ordered table of commands the simulated module answers, from the simulator's options,
 * and looks a received line up in it. FindReplyRow returns the first row that matches, so row
 * order decides the answer. Fault rows from the options come before the ordinary answers, and a
 * final prefix row turns any other command that begins with kAt into an ERROR. Information replies
 * are framed by line ends and finished with the OK.
 */
#include "tools/modsim/reply_table.h"

#include "tools/modsim/module_words.h"

namespace zel::modsim {
namespace {

using namespace words;

// Information lines are framed like every reply and followed by the OK.
QByteArray InfoReply(QByteArrayView prefix, QByteArrayView value) {
  // The layout is line end, prefix, value, line end, then the OK; an empty prefix leaves the value
  // alone on its line.
  return kLineEnd.toByteArray() + prefix.toByteArray() + value.toByteArray() +
         kLineEnd.toByteArray() + kOk.toByteArray();
}

// An identity line: bare, or after the command's name.
QByteArray IdentityReply(const SimOptions& o, QByteArrayView prefix, const QByteArray& value) {
  // With identityPrefixed off, the prefix is dropped and only the value stands between the line
  // ends.
  return InfoReply(o.identityPrefixed ? prefix : QByteArrayView(), value);
}

}  // namespace

QByteArray UploadEndLine() { return kUploadEndLine.toByteArray(); }

QByteArray MmsOutcomeReply(MmsOutcome outcome) {
  switch (outcome) {
    case MmsOutcome::Ok:
      return kMmsSendOk.toByteArray();
    case MmsOutcome::Fail:
      return kMmsSendFail.toByteArray();
    case MmsOutcome::None:
      break;
  }
  // None has no reply line, so the result is an empty array.
  return {};
}

ReplyTable BuildReplyTable(const SimOptions& o, int hostSession) {
  ReplyTable table;
  // Faults come first so they override any ordinary answer.
  for (const QByteArray& prefix : o.silentOn)
    table.append({prefix, Match::Prefix, {}, SessionAction::Swallow});
  for (const QByteArray& prefix : o.errorOn)
    table.append({prefix, Match::Prefix, kError.toByteArray(), SessionAction::None});
  for (const SimOptions::CmeError& e : o.cmeErrorOn) {
    // A CME error carries its code between line ends and, unlike InfoReply, gets no OK after it.
    table.append(
        {e.prefix, Match::Prefix,
         kLineEnd.toByteArray() + kCmeError.toByteArray() + e.code + kLineEnd.toByteArray(),
         SessionAction::None});
  }

  const QByteArray ok = kOk.toByteArray();
  const QByteArray error = kError.toByteArray();
  // Only the host session whose number equals noSimInSession sees no SIM; every other session
  // follows simPresent.
  const bool simPresent = o.simPresent && hostSession != o.noSimInSession;
  const QByteArray sim = InfoReply(kSimAnswer, simPresent ? "1" : "0");
  const QByteArray cops =
      InfoReply(kOperatorAnswer, o.registered ? kOperatorRegistered : kOperatorUnregistered);
  const QByteArray csq =
      InfoReply(kSignalAnswer, QByteArray::number(o.signal) + kSignalTail.toByteArray());
  // "ATE1" and the bare "AT" are never sent by the tool; a module answers them all the same.
  table += ReplyTable{
      {kEchoOff.toByteArray(), Match::Equals, ok, SessionAction::EchoOff},
      {kEchoOn.toByteArray(), Match::Equals, ok, SessionAction::EchoOn},
      {kAt.toByteArray(), Match::Equals, ok, SessionAction::None},
      {kSimQuery.toByteArray(), Match::Equals, sim, SessionAction::None},
      {kOperatorQuery.toByteArray(), Match::Equals, cops, SessionAction::None},
      {kSignalQuery.toByteArray(), Match::Equals, csq, SessionAction::None},
      {kSerialNumberQuery.toByteArray(), Match::Equals,
       IdentityReply(o, kSerialNumberAnswer, o.imei), SessionAction::None},
      {kRevisionQuery.toByteArray(), Match::Equals, IdentityReply(o, kRevisionAnswer, o.revision),
       SessionAction::None},
      {kRatePrefix.toByteArray(), Match::Prefix, ok, SessionAction::SetRate},
      {kUploadStart.toByteArray(), Match::Equals, ok, SessionAction::StartUpload},
      {kMmsSendPrefix.toByteArray(), Match::Prefix, kMmsSending.toByteArray(),
       SessionAction::SendMms},
      // Any other AT command is one this module does not support.
      {kAt.toByteArray(), Match::Prefix, error, SessionAction::None},
  };
  return table;
}

const ReplyRow* FindReplyRow(const ReplyTable& table, QByteArrayView line) {
  for (const ReplyRow& row : table) {
    // Equals rows need the whole line, Prefix rows only its start. With nothing matched the result
    // is nullptr, so a caller must check before using the row.
    const bool hit =
        row.match == Match::Equals ? line == row.command : line.startsWith(row.command);
    if (hit) return &row;
  }
  return nullptr;
}

}  // namespace zel::modsim
