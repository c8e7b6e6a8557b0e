#pragma once
// The open/close button and the loss of the device while open.

namespace zel {

class ModuleDialogue;
class SerialPort;

class PortToggle {
 public:
  PortToggle(ModuleDialogue& dialogue, SerialPort& port);

  // Click handler of 按钮_开关.
  void ToggleSerialPort();
  // The device vanished while open: the port-closed state, "设备已断开.".
  void OnDeviceLost();

 private:
  ModuleDialogue& dialogue_;
  SerialPort& port_;
};

}  // namespace zel
