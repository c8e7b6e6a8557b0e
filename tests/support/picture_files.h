#pragma once
// Pictures on disk for the tests: recognisable picture bytes, whole-file
// reads and writes, and whether this process still holds a file open.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>

namespace zel::test {

// Picture bytes in which every 256-byte piece differs from its neighbours,
// so a chunk out of place or sent twice shows.
inline QByteArray PictureBytes(int length) {
  QByteArray bytes(length, Qt::Uninitialized);
  for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256 * 13) & 0xff);
  return bytes;
}

// Picture bytes of every value but 'A' and 'a', in no order: whatever part
// of it reaches a module out of upload mode (one that restarted mid-picture)
// cannot begin a command there, nor end the picture early.
inline QByteArray PictureWithoutCommands(qsizetype length, quint32 seed = 20261213) {
  QByteArray bytes(length, Qt::Uninitialized);
  QRandomGenerator random(seed);
  for (char& c : bytes) {
    c = static_cast<char>(random.bounded(256));
    if (c == 'A' || c == 'a') ++c;
  }
  return bytes;
}

inline bool WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(content) == content.size();
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether this process holds `path` open, by its descriptors.
inline bool ProcessHoldsOpen(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget() == target) return true;
  }
  return false;
}

}  // namespace zel::test
