#include "serial/port_names.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <optional>

namespace zel {

namespace {

// USB and ACM adapters are what an operator plugs in; built-in UARTs come
// after them.
bool IsAdapter(const QString& device) {
  return device.contains(QLatin1String("ttyUSB")) || device.contains(QLatin1String("ttyACM"));
}

// Runs of digits compare by value, so ttyUSB2 comes before ttyUSB10. (The
// collator's numeric mode depends on the locale and ICU; this does not.)
bool NaturalLess(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      const qulonglong x = a.mid(i, ei - i).toULongLong();
      const qulonglong y = b.mid(j, ej - j).toULongLong();
      if (x != y) return x < y;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

QStringList InComOrder(QStringList devices) {
  std::stable_sort(devices.begin(), devices.end(), [](const QString& a, const QString& b) {
    const bool aAdapter = IsAdapter(a);
    if (aAdapter != IsAdapter(b)) return aAdapter;
    return NaturalLess(a, b);
  });
  return devices;
}

QStringList ListedSerialDevices() {
  QStringList devices;
  const auto ports = QSerialPortInfo::availablePorts();
  for (const QSerialPortInfo& info : ports) devices.append(info.systemLocation());
  return InComOrder(std::move(devices));
}

namespace {

// The device of COMn. `listed` gives the system's devices; it is asked only
// when no environment variable names the device.
template <typename Listed>
QString DeviceOf(int n, Listed listed) {
  if (n < 1) n = 1;
#ifdef Q_OS_WIN
  Q_UNUSED(listed);
  return QStringLiteral("\\\\.\\COM%1").arg(n);
#else
  const QByteArray chosen = qgetenv("ZELMORAN_COM" + QByteArray::number(n));
  if (!chosen.isEmpty()) return QString::fromLocal8Bit(chosen);
  const QStringList devices = listed();
  return n <= devices.size() ? devices.at(n - 1) : QString();
#endif
}

QString TooltipOf(int n, const QString& device) {
  if (!device.isEmpty()) return device;
  return QStringLiteral("No serial device for COM%1 (set ZELMORAN_COM%1 to a device path)").arg(n);
}

}  // namespace

int PortNumberFromText(const QString& text) {
  const QString name = text.trimmed();
  constexpr int kPrefixLength = 3;  // "COM"
  if (name.size() <= kPrefixLength ||
      !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
    return 1;
  }
  const QStringView digits = QStringView(name).mid(kPrefixLength);
  // Digits only: no sign, no blanks, no other script's digits.
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 1;
  }
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok && n >= 1 ? n : 1;
}

QString PortDevice(int n) { return DeviceOf(n, ListedSerialDevices); }

QString PortTooltip(int n) { return TooltipOf(n, PortDevice(n)); }

QStringList PortTooltips(int count) {
  // Listing the system's devices walks sysfs and takes milliseconds: once
  // for all the entries, not once per entry.
  std::optional<QStringList> listed;
  auto listOnce = [&listed] {
    if (!listed) listed = ListedSerialDevices();
    return *listed;
  };
  QStringList tips;
  for (int n = 1; n <= count; ++n) tips << TooltipOf(n, DeviceOf(n, listOnce));
  return tips;
}

}  // namespace zel
