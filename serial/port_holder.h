#pragma once
// Which program holds a serial device, where the system can tell: the lock
// file QSerialPort (and other serial programs) leave as "LCK..<name>" with the
// holder's PID on its first line, else the open files the system lists in
// /proc for the processes we may see.

#include <QString>
#include <QStringList>
#include <optional>

namespace zel {

struct PortHolder {
  qint64 pid = 0;
  QString command;  // its command line, or the program name the lock file gives
};

// The folders serial lock files are kept in.
QStringList SerialLockFolders();

std::optional<PortHolder> FindPortHolder(const QString& device,
                                         const QStringList& lockFolders = SerialLockFolders());

}  // namespace zel
