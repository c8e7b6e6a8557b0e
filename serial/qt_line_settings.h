#pragma once
// The line settings' codes (parity, stop bits, data bits, flow control) as
// QSerialPort takes them; a code it does not know gives the plain setting.

#include <QSerialPort>

#include <cstdint>

namespace zel {

QSerialPort::Parity ParityFromCode(int32_t code);
QSerialPort::StopBits StopBitsFromCode(int32_t code);
QSerialPort::DataBits DataBitsFrom(int32_t bits);
QSerialPort::FlowControl FlowFromCode(int32_t code);

}  // namespace zel
