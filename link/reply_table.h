#pragma once
// The reply-text table: the module's replies that the dispatcher knows, in
// the order it tests them after every received byte. Each row is data: what
// the buffer must hold, and what a match does.

#include "link/dialogue_events.h"
#include "link/link_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <span>

namespace zel {

enum class ReplyTest : uint8_t {
  Contains,  // FindText finds `text` in the buffer
  Equals,    // the buffer is exactly `text`
  Answer,    // `awaited` is set and the buffer contains both `text` and `alsoText`
};

enum class ReplyAction : uint8_t {
  // The module has started: log, clear, wait 10 ms, switch its echo off.
  Banner,
  // A bare OK: log, clear, then the first that applies of the picture
  // stream (upload start pending) and the rate-switch completion.
  BareOk,
  // Mark the picture uploaded when asked, enable the action buttons when
  // asked, log with `label`, show `status` when there is one (unless
  // `yieldsToRestartNotice` and the status line tells of an upload cut short
  // by a restart), refuse an upload start or a rate switch when asked, clear.
  Report,
  // The connection-test steps; each logs, judges and clears on its own.
  SimStep,
  OperatorStep,
  SignalStep,
};

using SystemText = const QByteArray& (*)();
// The query whose answer an Answer row completes; its flag says whether it
// is awaited.
enum class AwaitedQuery : uint8_t { None, Sim, Operator, Signal };

struct ReplyRow {
  ModuleReply reply;  // the name a front end hears it by
  ReplyTest test;
  QByteArrayView text;
  QByteArrayView alsoText = {};
  AwaitedQuery awaited = AwaitedQuery::None;
  ReplyAction action = ReplyAction::Report;
  SystemText label = nullptr;
  SystemText status = nullptr;
  bool confirmsPicture = false;
  bool enablesActionButtons = false;
  // A routine confirmation that leaves the restart notice standing once.
  bool yieldsToRestartNotice = false;
  // While an upload start awaits its answer, this reply refuses it; else,
  // while a rate switch awaits its answer, this one refuses that.
  bool refusesUploadStart = false;
  bool refusesRateSwitch = false;
};

// All thirteen rows, in test order.
std::span<const ReplyRow> ReplyTable();

// Whether `row` matches the buffer and flags as they stand now.
bool RowHolds(const ReplyRow& row, const LinkState& state);

}  // namespace zel
