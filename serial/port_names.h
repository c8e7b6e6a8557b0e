#pragma once
// Which device COMn stands for. On Windows it is "\\.\COMn". Elsewhere the
// environment variable ZELMORAN_COM<n> names it when set (any path, a
// pseudo-terminal included); otherwise it is the n-th serial device the
// system lists, USB and ACM adapters first, so one plugged-in adapter is COM1.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zel {

// A serial device as the system lists it, with what the adapter says of
// itself (empty for a built-in UART or a pseudo-terminal).
struct ListedPort {
  QString device;
  QString manufacturer;
  QString product;
};

// The serial devices the system lists now, in COM order. Follows adapters
// plugged in or pulled out since the last call (the system is asked again
// whenever /dev has changed).
QList<ListedPort> ListedSerialPorts();
QStringList ListedSerialDevices();

// Device paths in COM order: USB and ACM adapters first, then the rest, each
// group in natural order (ttyUSB2 before ttyUSB10).
QStringList InComOrder(QStringList devices);

// The port that the port box's text names: n for "COMn" in any case, with
// n of 1 or more and blanks around it ignored (every entry of the box is
// one); 1 for an empty box; nothing for any other text ("COM 3", "3"),
// which names no port.
std::optional<int> PortNumberFromText(const QString& text);

// The device of COMn, empty when there is none.
QString PortDevice(int n);

// For the port box: the device of COMn with its adapter's manufacturer and
// product when the system knows them, or how to get a device.
QString PortTooltip(int n);
// PortTooltip of COM1 to COMcount, with the system's devices listed once.
QStringList PortTooltips(int count);
// The same from a given listing (in COM order).
QStringList PortTooltips(int count, const QList<ListedPort>& listed);

}  // namespace zel
