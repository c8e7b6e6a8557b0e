/*
 * Maps the settings' integer codes onto QSerialPort's enums; each function is a pure switch, and a
 * code outside its cases gets the plain setting (no parity, one stop bit, eight data bits).
 */
#include "serial/qt_line_settings.h"

namespace zel {

QSerialPort::Parity ParityFromCode(int32_t code) {
  switch (code) {
    case 1:
      return QSerialPort::OddParity;
    case 2:
      return QSerialPort::EvenParity;
    case 3:
      return QSerialPort::MarkParity;
    case 4:
      return QSerialPort::SpaceParity;
    default:
      return QSerialPort::NoParity;
  }
}

QSerialPort::StopBits StopBitsFromCode(int32_t code) {
  switch (code) {
    case 2:
      return QSerialPort::OneAndHalfStop;
    case 3:
      return QSerialPort::TwoStop;
    default:
      return QSerialPort::OneStop;
  }
}

// Takes the bit count itself, not a code: 5 to 7 map directly, anything else (4, 9) gives Data8.
QSerialPort::DataBits DataBitsFrom(int32_t bits) {
  switch (bits) {
    case 5:
      return QSerialPort::Data5;
    case 6:
      return QSerialPort::Data6;
    case 7:
      return QSerialPort::Data7;
    default:
      return QSerialPort::Data8;
  }
}

QSerialPort::FlowControl FlowFromCode(int32_t code) {
  if (code == 0) return QSerialPort::NoFlowControl;
  // Every nonzero code but 5 means hardware flow control, so 1 and 7 both give HardwareControl.
  return code == 5 ? QSerialPort::SoftwareControl : QSerialPort::HardwareControl;
}

}  // namespace zel
