/*
 * Turns the dialogue's decisions into Panel calls, and skips every draw guarded by a Closing test
 * once the shutdown flag reports closing. The wanted state is still stored while closing. The
 * action buttons show as disabled when they are wanted disabled or held. A restart notice lasts
 * until the next SetStatus call; a routine caller that checks YieldToRestartNotice first leaves it
 * standing once.
 */
#include "link/dialogue_presenter.h"

#include "link/shutdown_flag.h"
#include "link/texts.h"
#include "link/wire.h"

namespace zel {

bool DialoguePresenter::Closing() const { return shutdown_.Closing(); }

void DialoguePresenter::AppendToMonitor(MonitorEntry kind, const QByteArray& text) {
  if (Closing()) return;
  panel_.AppendToMonitor(kind, text);
}

void DialoguePresenter::SetStatus(const QByteArray& text) {
  // Any status text ends a standing restart notice, which is why SetRestartNotice sets its flag
  // only after this call.
  restartNoticeStands_ = false;
  if (Closing()) return;
  panel_.SetStatusCaption(text);
}

void DialoguePresenter::SetRestartNotice(const QByteArray& text) {
  SetStatus(text);
  restartNoticeStands_ = true;
}

// Clears the flag as it reports it, so only the first routine caller yields.
bool DialoguePresenter::YieldToRestartNotice() {
  if (!restartNoticeStands_) return false;
  restartNoticeStands_ = false;
  return true;
}

void DialoguePresenter::SetActionButtonsDisabled(bool disabled) {
  // The wanted state is stored before the Closing test, so ReleaseActionButtons still knows it.
  actionButtonsDisabled_ = disabled;
  if (Closing()) return;
  ShowActionButtonsDisabled(disabled || actionButtonsHeld_);
}

void DialoguePresenter::HoldActionButtons() {
  actionButtonsHeld_ = true;
  if (!Closing()) ShowActionButtonsDisabled(true);
}

void DialoguePresenter::ReleaseActionButtons() {
  actionButtonsHeld_ = false;
  // Ending the hold shows whatever state was last wanted while it lasted.
  if (!Closing()) ShowActionButtonsDisabled(actionButtonsDisabled_);
}

void DialoguePresenter::ShowActionButtonsDisabled(bool disabled) {
  for (ActionButton b :
       {ActionButton::Send, ActionButton::Upload, ActionButton::Test, ActionButton::TempBaud}) {
    panel_.SetActionButtonDisabled(b, disabled);
  }
}

void DialoguePresenter::ShowPortClosed() {
  // This also records the buttons as wanted disabled, so a later release keeps them disabled.
  SetActionButtonsDisabled(true);
  panel_.SetPortBoxEnabled(true);
  panel_.SetRateBoxEnabled(true);
  panel_.SetToggleCaption(texts::CaptionOpen());
}

void DialoguePresenter::ShowPortOpen() { panel_.SetToggleCaption(texts::CaptionClose()); }

void DialoguePresenter::ShowNextSwitchRate(SwitchRate rate) {
  if (Closing()) return;
  panel_.SetBaudButtonCaption(
      (rate == SwitchRate::Bps115200 ? wire::kBaudCaption115200 : wire::kBaudCaption9600)
          .toByteArray());
}

void DialoguePresenter::ShowUnrecognisedBytes(const QByteArray& bytes) {
  if (Closing()) return;
  panel_.ShowUnrecognisedBytes(bytes);
}

}  // namespace zel
