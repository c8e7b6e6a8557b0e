#pragma once
// Which device COMn stands for. On Windows it is "\\.\COMn". Elsewhere the
// environment variable ZELMORAN_COM<n> names it when set (any path, a
// pseudo-terminal included); otherwise it is the n-th serial device the
// system lists, USB and ACM adapters first, so one plugged-in adapter is COM1.

#include <QString>
#include <QStringList>

namespace zel {

// The serial devices the system lists, in COM order.
QStringList ListedSerialDevices();

// Device paths in COM order: USB and ACM adapters first, then the rest, each
// group in natural order (ttyUSB2 before ttyUSB10).
QStringList InComOrder(QStringList devices);

// The port that the port box's text names: n for "COMn" in any case, with
// n of 1 or more and blanks around it ignored; 1 for any other text (no entry).
int PortNumberFromText(const QString& text);

// The device of COMn, empty when there is none.
QString PortDevice(int n);

// For the port box: the device of COMn, or how to get one.
QString PortTooltip(int n);
// PortTooltip of COM1 to COMcount, with the system's devices listed once.
QStringList PortTooltips(int count);

}  // namespace zel
