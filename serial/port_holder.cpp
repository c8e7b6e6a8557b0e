/*
 * Finds which process holds a serial device. FindPortHolder first reads the device's lock file in
 * each lock folder, taking the first one whose PID is still running. Only then does it scan each
 * visible process's open descriptors under /proc for one pointing at the device. Either way, the
 * command line comes from /proc, with a lock file's second line as the fallback.
 */
#include "serial/port_holder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zel {

namespace {

// "/dev/ttyUSB0" -> "LCK..ttyUSB0", "/dev/pts/3" -> "LCK..pts_3".
QString LockNameOf(const QString& device) {
  QString name = device;
  if (name.startsWith(QLatin1String("/dev/"))) name = name.mid(5);
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return QStringLiteral("LCK..") + name;
}

bool IsRunning(qint64 pid) {
  // A PID counts as running while /proc has its directory; zero and negative PIDs never do.
  return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QString CommandLineOf(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray line = file.readAll();
  // Arguments in cmdline are separated by NUL bytes and end with one, which becomes a trailing
  // space that trimmed removes.
  line.replace('\0', ' ');
  return QString::fromLocal8Bit(line.trimmed());
}

std::optional<PortHolder> FromLockFile(const QString& device, const QStringList& folders) {
  const QString name = LockNameOf(device);
  for (const QString& folder : folders) {
    QFile lock(QDir(folder).filePath(name));
    if (!lock.open(QIODevice::ReadOnly)) continue;
    // Qt writes "pid\nprogram\nhost\n"; the UUCP style is the PID alone,
    // padded to ten characters.
    const QList<QByteArray> lines = lock.read(4096).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || !IsRunning(pid)) continue;  // a stale lock holds nothing
    PortHolder holder{pid, CommandLineOf(pid)};
    // A process whose command line cannot be read keeps the program name from the lock file, if it
    // has one.
    if (holder.command.isEmpty()) holder.command = QString::fromUtf8(lines.value(1).trimmed());
    return holder;
  }
  return std::nullopt;
}

std::optional<PortHolder> FromOpenFiles(const QString& device) {
  // Resolving symlinks lets an alias path match the fd links, which point at the real device; a
  // device that does not exist gives nothing.
  const QString target = QFileInfo(device).canonicalFilePath();
  if (target.isEmpty()) return std::nullopt;
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok) continue;
    const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      // Processes whose fd folder cannot be listed yield no entries and are passed over; the first
      // match wins.
      if (fd.symLinkTarget() == target) return PortHolder{pid, CommandLineOf(pid)};
    }
  }
  return std::nullopt;
}

}  // namespace

QStringList SerialLockFolders() {
  // Folders are searched in this order, and the first one with a live lock decides.
  return {QStringLiteral("/var/lock"),       QStringLiteral("/run/lock"),
          QStringLiteral("/etc/locks"),      QStringLiteral("/var/spool/locks"),
          QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"),
          QStringLiteral("/var/tmp"),        QStringLiteral("/var/lock/lockdev")};
}

std::optional<PortHolder> FindPortHolder(const QString& device, const QStringList& lockFolders) {
  // Lock files are read before scanning all of /proc.
  if (auto holder = FromLockFile(device, lockFolders)) return holder;
  return FromOpenFiles(device);
}

}  // namespace zel
