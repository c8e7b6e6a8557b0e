#include "serial/port_names.h"

#include <QMutex>
#include <QSerialPortInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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

namespace {

QList<ListedPort> AskTheSystem() {
  QList<ListedPort> ports;
  QStringList devices;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    ports.append(
        {info.systemLocation(), info.manufacturer().trimmed(), info.description().trimmed()});
    devices.append(info.systemLocation());
  }
  QList<ListedPort> ordered;
  for (const QString& device : InComOrder(devices)) {
    ordered.append(*std::find_if(ports.cbegin(), ports.cend(),
                                 [&device](const ListedPort& p) { return p.device == device; }));
  }
  return ordered;
}

// When /dev last changed, in nanoseconds; 0 when it cannot be told. A
// serial adapter plugged in or pulled out adds or removes its node there;
// udev adds its link in /dev/serial/by-id once it knows the adapter's maker
// and product, so that folder's change counts too.
qint64 DeviceFolderStamp() {
#ifdef Q_OS_UNIX
  auto changed = [](const char* folder) -> qint64 {
    struct stat info {};
    if (stat(folder, &info) != 0) return 0;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  };
  const qint64 dev = changed("/dev");
  return dev == 0 ? 0 : dev ^ (changed("/dev/serial/by-id") * 31);
#else
  return 0;
#endif
}

}  // namespace

QList<ListedPort> ListedSerialPorts() {
  // The system's listing costs tens of milliseconds on a busy machine, and
  // every open asks for it: it is taken again only when /dev has changed.
  // Front ends may ask from several threads.
  static QMutex mutex;
  static QList<ListedPort> listed;
  static qint64 listedAt = 0;
  const QMutexLocker lock(&mutex);
  const qint64 stamp = DeviceFolderStamp();
  if (stamp == 0 || stamp != listedAt) {
    listed = AskTheSystem();
    listedAt = stamp;
  }
  return listed;
}

QStringList ListedSerialDevices() {
  QStringList devices;
  for (const ListedPort& port : ListedSerialPorts()) devices.append(port.device);
  return devices;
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
  return listed().value(n - 1);  // none beyond the last
#endif
}

QString TooltipOf(int n, const QString& device, const QList<ListedPort>& listed) {
  if (device.isEmpty()) {
    return QStringLiteral(
               "COM%1 没有对应的串口设备：插入 USB 串口适配器，或设置环境变量 "
               "ZELMORAN_COM%1 为设备路径")
        .arg(n);
  }
  // A device named by the environment may still be a listed adapter.
  const auto found = std::find_if(listed.cbegin(), listed.cend(),
                                  [&device](const ListedPort& p) { return p.device == device; });
  if (found == listed.cend()) {
#ifdef Q_OS_WIN
    // Windows lists every COM port it has; one it does not list cannot open.
    return device + QStringLiteral("（系统没有这个端口）");
#else
    return device;
#endif
  }
  QString adapter = found->manufacturer;
  // Many adapters repeat their maker in the product name.
  if (!found->product.isEmpty() && !found->product.startsWith(adapter, Qt::CaseInsensitive)) {
    adapter += (adapter.isEmpty() ? QString() : QStringLiteral(" ")) + found->product;
  } else if (!found->product.isEmpty()) {
    adapter = found->product;
  }
  return adapter.isEmpty() ? device : device + QStringLiteral(" — ") + adapter;
}

QStringList DevicesOf(const QList<ListedPort>& listed) {
  QStringList devices;
  for (const ListedPort& port : listed) devices.append(port.device);
  return devices;
}

}  // namespace

std::optional<int> PortNumberFromText(const QString& text) {
  const QString name = text.trimmed();
  if (name.isEmpty()) return 1;     // no entry chosen: the first port
  constexpr int kPrefixLength = 3;  // "COM"
  if (name.size() <= kPrefixLength || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
    return std::nullopt;
  }
  const QStringView digits = QStringView(name).mid(kPrefixLength);
  // Digits only: no sign, no blanks, no other script's digits.
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const int n = digits.toInt(&ok);
  if (!ok || n < 1) return std::nullopt;
  return n;
}

QString PortDevice(int n) { return DeviceOf(n, ListedSerialDevices); }

QString PortTooltip(int n) {
  n = std::max(n, 1);
  return PortTooltips(n).value(n - 1);
}

QStringList PortTooltips(int count) {
  // Listing the system's devices walks sysfs and takes milliseconds: once
  // for all the entries, not once per entry.
  return PortTooltips(count, ListedSerialPorts());
}

QStringList PortTooltips(int count, const QList<ListedPort>& listed) {
  const QStringList devices = DevicesOf(listed);
  QStringList tips;
  for (int n = 1; n <= count; ++n) {
    tips << TooltipOf(n, DeviceOf(n, [&devices]() -> const QStringList& { return devices; }),
                      listed);
  }
  return tips;
}

}  // namespace zel
