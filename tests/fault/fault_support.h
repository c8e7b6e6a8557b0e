#pragma once
// Helpers of the fault suite alone: what this process holds (descriptors,
// threads, serial lock files) and a tripwire that acts inside a wait. The
// whole tool on the simulated module, the CPU share, picture files and the
// monitor texts come from tests/support.

#include "support/app_rig.h"
#include "support/cpu_time.h"
#include "support/expected.h"
#include "support/monitor_text.h"
#include "support/picture_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace zel::test {

using expected::Gbk;

// --- what the process holds ---

inline int EntriesIn(const char* dir) {
  return static_cast<int>(QDir(QString::fromLatin1(dir))
                              .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                              .size());
}
inline int OpenDescriptorCount() { return EntriesIn("/proc/self/fd"); }
inline int ThreadCount() { return EntriesIn("/proc/self/task"); }

// Each thread of the process as "id=name".
inline QByteArrayList ThreadNames() {
  QByteArrayList names;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    names << task.toUtf8() + '=' +
                 (comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?"));
  }
  return names;
}

// What the process holds, for a failure message: each descriptor's target
// and each thread's name.
inline QByteArray HeldAccount() {
  QByteArray account = "descriptors:";
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    account += ' ' + fd.toUtf8() + '=' + QFileInfo(fds.filePath(fd)).symLinkTarget().toUtf8();
  }
  return account + "\nthreads: " + ThreadNames().join(' ');
}

// Qt's global thread pool keeps the threads it started while painting (it
// converts large images in slices) for 30 s after their last task, each
// with an eventfd of its own. How many there are follows what was painted,
// not what the tool holds, so they are joined before descriptors and
// threads are counted. A joined QThread counts as finished a moment before
// its system thread is gone, so the wait goes on until the system has
// ended them too; it runs no events meanwhile, which could paint and start
// new ones.
inline void JoinQtPoolThreads() {
  QThreadPool::globalInstance()->waitForDone();
  const auto pooled = [] {
    const QByteArrayList names = ThreadNames();
    return std::any_of(names.begin(), names.end(),
                       [](const QByteArray& name) { return name.endsWith("=Thread (pooled)"); });
  };
  const QDeadlineTimer bound(2000);  // past it, the count that follows names the thread
  while (pooled() && !bound.hasExpired()) QThread::msleep(1);
}

// QSerialPort's lock files ("LCK..<device>", the device's path below /dev
// with '/' as '_'), wherever the system keeps them.
inline QStringList SerialLockFiles() {
  QStringList found;
  for (const char* dir :
       {"/var/lock", "/run/lock", "/tmp", "/var/spool/locks", "/var/spool/uucp", "/etc/locks"}) {
    const QDir d(QString::fromLatin1(dir));
    for (const QString& name :
         d.entryList({QStringLiteral("LCK..*")}, QDir::Files | QDir::System)) {
      found << d.filePath(name);
    }
  }
  return found;
}

// The lock file name QSerialPort uses for `device` ("/dev/pts/3" -> "LCK..pts_3").
inline QString LockNameOf(const QString& device) {
  QString name = device;
  if (name.startsWith(QLatin1String("/dev/"))) name = name.mid(5);
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return QStringLiteral("LCK..") + name;
}

inline bool LockFileLeftFor(const QString& device) {
  const QString name = LockNameOf(device);
  for (const QString& path : SerialLockFiles()) {
    if (QFileInfo(path).fileName() == name) return true;
  }
  return false;
}

// Runs `action` once, from the event loop, the first time `condition` holds
// after one of `sender`'s `signal`s. Whatever handler is under way at that
// moment (a wait included) runs the action nested inside it.
template <typename Sender, typename Signal>
void ArmTripwire(Sender* sender, Signal signal, std::function<bool()> condition,
                 std::function<void()> action) {
  auto fired = std::make_shared<bool>(false);
  QObject::connect(sender, signal, sender, [=] {
    if (*fired || !condition()) return;
    *fired = true;
    QTimer::singleShot(0, sender, action);
  });
}

}  // namespace zel::test
