#pragma once
// The dialogue's side of the window: turns what the dialogue decides into
// Panel calls. It keeps only what the controls should show (the action
// buttons' wanted state, whether the status line tells of a restart), so a
// caption is always drawn from the dialogue's state and never read back.
// Once the front end is going away its controls may be gone already: then
// nothing is drawn.

#include "link/panel.h"

#include <QByteArray>
#include <cstdint>

namespace zel {

class ShutdownFlag;

// The two line rates the module can be switched to.
enum class SwitchRate : uint8_t { Bps115200, Bps9600 };

class DialoguePresenter {
 public:
  DialoguePresenter(Panel& panel, const ShutdownFlag& shutdown)
      : panel_(panel), shutdown_(shutdown) {}
  DialoguePresenter(const DialoguePresenter&) = delete;
  DialoguePresenter& operator=(const DialoguePresenter&) = delete;

  void AppendToMonitor(MonitorEntry kind, const QByteArray& text);

  // The status line. A restart that cut an upload short says so; the next
  // routine confirmation (the echo-off's) leaves that notice standing once.
  void SetStatus(const QByteArray& text);
  void SetRestartNotice(const QByteArray& text);
  // True, once, when the restart notice stands: the caller's routine text
  // is then not shown.
  bool YieldToRestartNotice();

  // What the action buttons should show. While a picture streams they are
  // held disabled; the wanted state is shown again when the hold ends.
  void SetActionButtonsDisabled(bool disabled);
  void HoldActionButtons();
  void ReleaseActionButtons();

  // The port-closed and port-open looks: the boxes, and what the open/close
  // button offers.
  void ShowPortClosed();
  void ShowPortOpen();
  // The rate button names the rate the next switch asks for.
  void ShowNextSwitchRate(SwitchRate rate);

  // Bytes no reply row logs, while the front end shows them.
  bool ShowsUnrecognisedBytes() const { return panel_.ShowsUnrecognisedBytes(); }
  void ShowUnrecognisedBytes(const QByteArray& bytes);

 private:
  bool Closing() const;
  void ShowActionButtonsDisabled(bool disabled);

  Panel& panel_;
  const ShutdownFlag& shutdown_;
  bool actionButtonsDisabled_ = true;  // as the window starts
  bool actionButtonsHeld_ = false;
  bool restartNoticeStands_ = false;
};

}  // namespace zel
