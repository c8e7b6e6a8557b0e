#pragma once
// The settings the serial component holds; they take effect at the next open.
// The line settings are integer codes, not QSerialPort's enums, on purpose:
// the record is the serial service's own, the same on every platform, and
// qt_serial_device.cpp alone translates it for Qt.

#include <QString>
#include <cstdint>

namespace zel {

struct PortSettings {
  int32_t portNumber = 1;  // COMn; below 1 is stored as 1
  // A device path opened instead of COMn's device when set (a console user
  // may name the device itself).
  QString devicePath;
  int32_t baudRate = 9600;  // bits per second; negative is stored as 0
  int32_t parity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int32_t dataBits = 8;
  int32_t stopBits = 1;  // 1 one, 2 one and a half, 3 two
  bool parityCheck = false;
  char eventChar = 0;  // 0: none
  int32_t timeoutMs = 1000;
  bool openOnCreate = false;
  int32_t flowControl = 0;  // 0 none
  int32_t rtsLine = 1;      // 1 held off
  int32_t dtrLine = 1;      // 1 held off

  void SetPortNumber(int32_t n) { portNumber = n < 1 ? 1 : n; }
  void SetBaudRate(int32_t rate) { baudRate = rate < 0 ? 0 : rate; }
};

}  // namespace zel
