#pragma once
// The application shell: owns the window and the station behind it, and
// connects the window's buttons to the station's operations. It lives on
// main()'s stack, so the window outlives the event loop and a handler that
// resumes after the window was closed still finds its controls in place.

#include "app/chooser_seat.h"
#include "station/station.h"
#include "ui/main_window.h"

#include <QObject>

namespace zel {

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
  Station& ModuleStation() { return station_; }
  ModuleDialogue& Dialogue() { return station_.Dialogue(); }
  SerialPort& Port() { return station_.Port(); }
  // Exchanges the picture dialog (nothing restores the window's own).
  void SetPictureChooser(PictureChooser* chooser) { chooser_.Seat(chooser); }

 private:
  // The window's created event: caption, first entries, disabled action
  // buttons. Sends nothing.
  void InitMainWindow();
  void WireControls();
  // What each COMn entry stands for now: adapters come and go after start.
  void RefreshPortList();
  // The window is closing: every wait ends, the port is released without a
  // further byte, and every event loop (nested ones included) returns.
  void OnWindowClosing();

  ui::MainWindow window_;
  ChooserSeat chooser_;
  // Its port is a child of the window's serial group, as the window defines it.
  Station station_;
};

}  // namespace zel
