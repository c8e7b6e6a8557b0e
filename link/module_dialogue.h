#pragma once
// The dialogue with the module, put together: the AT channel with its
// presenter, the connection test and the rate switch as the channel's
// clients, the echo-off command (after an open, after a restart) and what a
// restart means. The picture upload and the MMS send (mms/) are clients of
// the channel too. Everything runs on the front end's event thread; nothing
// waits, and there are no locks.

#include "link/at_channel.h"
#include "link/connection_test.h"
#include "link/dialogue_presenter.h"
#include "link/module_port.h"
#include "link/panel.h"
#include "link/rate_switch.h"
#include "link/shutdown_flag.h"

#include <QByteArray>
#include <QTimer>

namespace zel {

// The command words, copied when the dialogue is made; the exit hook
// empties them, so a command built after it goes out as its bare tail (see
// docs/kept-on-purpose.md). Reading the wire constants at each use instead
// would change that.
struct CommandWords {
  QByteArray uploadStart;
  QByteArray uploadEnd;
  QByteArray mmsSend;
};

class ModuleDialogue {
 public:
  ModuleDialogue(Panel& panel, ModulePort& port);

  AtChannel& Channel() { return channel_; }
  // What the window shows: monitor, status line, buttons.
  DialoguePresenter& Show() { return presenter_; }
  ConnectionTest& Test() { return test_; }
  RateSwitch& Rate() { return rate_; }
  const CommandWords& Words() const { return words_; }

  // The module holds a picture that may be sent; the one writer of the flag.
  bool PictureUploaded() const { return pictureUploaded_; }
  void SetPictureUploaded(bool uploaded) { pictureUploaded_ = uploaded; }

  // Asks the module to stop echoing commands (after an open).
  void SwitchEchoOff();

  // The one way into the port-closed state: the port is closed, every
  // command awaiting its answer dropped, the action buttons disabled, both
  // combo boxes enabled and the open/close button offers to open. The
  // status line is the caller's: each cause says its own.
  void ClosePort();
  // The port opened: the open/close button offers to close it.
  void EnterPortOpenState();
  // From a successful open to the next ClosePort; the open/close button is
  // drawn from this.
  bool PortOpen() const { return channel_.PortOpen(); }

  // The exit hook: frees the record's texts and buffers.
  void ReleaseLinkState();
  // The front end is going away: nothing more is written or shown.
  void BeginShutdown();
  bool Closing() const { return shutdown_.Closing(); }

 private:
  void SendEchoOff(bool lineEndFirst);
  // The start-up banner: the module restarted and forgot every command.
  void OnRestart(const QByteArray& said);

  ShutdownFlag shutdown_;
  DialoguePresenter presenter_;
  AtChannel channel_;
  ConnectionTest test_;
  RateSwitch rate_;
  CommandWords words_;
  bool pictureUploaded_ = false;
  QTimer echoOffTimer_;           // the module's moment after its banner
  bool echoOffAfterCut_ = false;  // the banner came in the middle of a picture
};

}  // namespace zel
