#pragma once
// The station's open/close of the port and the loss of the device while open.

#include <QTimer>

namespace zel {

class ModuleDialogue;
class Panel;
class SerialPort;

class PortToggle {
 public:
  // `panel` gives the chosen port and rate and shows the open state; the
  // closed state is the dialogue's ClosePort.
  PortToggle(ModuleDialogue& dialogue, Panel& panel, SerialPort& port);

  // Click handler of 按钮_开关.
  void ToggleSerialPort();
  // The device vanished while open: the port-closed state, "设备已断开.".
  void OnDeviceLost();

 private:
  ModuleDialogue& dialogue_;
  Panel& panel_;
  SerialPort& port_;
  QTimer echoOffTimer_;  // the line's moment after an open
};

}  // namespace zel
