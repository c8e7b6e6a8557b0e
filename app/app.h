#pragma once
// The application shell: owns the window, the serial component and the
// dialogue with the module, and wires them together. It lives on main()'s
// stack, so the window outlives the event loop and a handler that resumes
// after the window was closed still finds its controls in place.

#include "app/chooser_seat.h"
#include "link/module_dialogue.h"
#include "mms/mms_sender.h"
#include "mms/picture_upload.h"
#include "serial/port_toggle.h"
#include "ui/main_window.h"

#include <QObject>

namespace zel {

class SerialPort;

class App : public QObject {
  Q_OBJECT
 public:
  App();
  ~App() override;

  // Places the window in the middle of the screen and shows it.
  void Show();

  // After the event loop: the exit hook, run once.
  void Finish();

  ui::MainWindow& Window() { return window_; }
  ModuleDialogue& Dialogue() { return dialogue_; }
  SerialPort& Port() { return *port_; }
  // Exchanges the picture dialog (nothing restores the window's own).
  void SetPictureChooser(PictureChooser* chooser) { chooser_.Seat(chooser); }

 private:
  // The window's created event: caption, command words, first entries,
  // disabled action buttons. Sends nothing.
  void InitMainWindow();
  void WireControls();
  // What each COMn entry stands for now: adapters come and go after start.
  void RefreshPortList();
  // The window is closing: every wait ends, the port is released without a
  // further byte, and every event loop (nested ones included) returns.
  void OnWindowClosing();

  ui::MainWindow window_;
  SerialPort* port_;  // a child of the window's serial group, as the window defines it
  ModuleDialogue dialogue_;
  ChooserSeat chooser_;
  PictureUpload upload_;
  MmsSender sender_;
  PortToggle toggle_;
};

}  // namespace zel
