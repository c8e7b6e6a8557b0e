#include "link/reply_table.h"

#include "link/texts.h"
#include "link/wire.h"

#include <array>

namespace zel {

namespace {

using enum ReplyTest;
using enum ReplyAction;

constexpr std::array<ReplyRow, 13> kReplyTable = {{
    // 1: the start-up banner, with whatever came before it.
    {.reply = ModuleReply::Banner,
     .test = Contains,
     .text = wire::kBanner,
     .action = Banner,
     .label = texts::GprsLabel},
    // 2: the echo-off command, echoed, then its OK. After a restart that cut
    // an upload short the status line keeps saying so.
    {.reply = ModuleReply::EchoOffConfirmed,
     .test = Contains,
     .text = wire::kEchoOffConfirmed,
     .label = texts::GprsLabelBreak,
     .status = texts::StatusEchoOff,
     .yieldsToRestartNotice = true},
    // 3: an OK that arrived alone since the last send or match.
    {.reply = ModuleReply::Ok,
     .test = Equals,
     .text = wire::kOk,
     .action = BareOk,
     .label = texts::GprsLabel},
    // 4
    {.reply = ModuleReply::PictureUploadOk,
     .test = Equals,
     .text = wire::kPictureUploadOk,
     .label = texts::GprsLabel,
     .status = texts::StatusPictureUploaded,
     .confirmsPicture = true},
    // 5
    {.reply = ModuleReply::FileSystemError,
     .test = Equals,
     .text = wire::kFileSystemError,
     .label = texts::GprsLabel,
     .status = texts::StatusFileSystemError,
     .refusesUploadStart = true},
    // 6: refuses an upload start or a rate switch under way; any other flag
    // awaiting a reply stays set.
    {.reply = ModuleReply::Error,
     .test = Equals,
     .text = wire::kError,
     .label = texts::GprsLabel,
     .refusesUploadStart = true,
     .refusesRateSwitch = true},
    // 7: logged, nothing else.
    {.reply = ModuleReply::PictureDataError,
     .test = Equals,
     .text = wire::kPictureDataError,
     .label = texts::GprsLabel},
    // 8
    {.reply = ModuleReply::MmsSending,
     .test = Equals,
     .text = wire::kMmsSending,
     .label = texts::GprsLabel,
     .status = texts::StatusMmsSending},
    // 9, 10: the send is over either way; the action buttons come back.
    {.reply = ModuleReply::MmsSendOk,
     .test = Equals,
     .text = wire::kMmsSendOk,
     .label = texts::GprsLabel,
     .status = texts::StatusMmsSent,
     .enablesActionButtons = true},
    {.reply = ModuleReply::MmsSendFail,
     .test = Equals,
     .text = wire::kMmsSendFail,
     .label = texts::GprsLabel,
     .status = texts::StatusMmsFailed,
     .enablesActionButtons = true},
    // 11 to 13: the connection-test answers, complete once their OK is in.
    {.reply = ModuleReply::SimAnswer,
     .test = Answer,
     .text = wire::kSimPrefix,
     .alsoText = wire::kOk,
     .awaited = AwaitedQuery::Sim,
     .action = SimStep},
    {.reply = ModuleReply::OperatorAnswer,
     .test = Answer,
     .text = wire::kOperatorPrefix,
     .alsoText = wire::kOk,
     .awaited = AwaitedQuery::Operator,
     .action = OperatorStep},
    {.reply = ModuleReply::SignalAnswer,
     .test = Answer,
     .text = wire::kSignalPrefix,
     .alsoText = wire::kOk,
     .awaited = AwaitedQuery::Signal,
     .action = SignalStep},
}};

bool Awaited(AwaitedQuery query, const LinkState& state) {
  switch (query) {
    case AwaitedQuery::Sim:
      return state.simQueryPending;
    case AwaitedQuery::Operator:
      return state.operatorQueryPending;
    case AwaitedQuery::Signal:
      return state.signalQueryPending;
    case AwaitedQuery::None:
      break;
  }
  return false;
}

}  // namespace

std::span<const ReplyRow> ReplyTable() { return kReplyTable; }

bool RowHolds(const ReplyRow& row, const LinkState& state) {
  const ReceiveBuffer& buffer = state.receiveBuffer;
  switch (row.test) {
    case Contains:
      return buffer.Contains(row.text);
    case Equals:
      return buffer.Equals(row.text);
    case Answer:
      // The flag first: without it the answer is left for whoever awaits it.
      return Awaited(row.awaited, state) && buffer.Contains(row.text) &&
             buffer.Contains(row.alsoText);
  }
  return false;
}

}  // namespace zel
