#pragma once
// The console runner's end-to-end tests: simulated modules that record what
// they receive and keep what they are sent as a picture, and pictures to send.

#include "support/cli_process.h"
#include "support/modsim_process.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace zel::test {

// One simulated module with its record (every byte from the host) and its
// picture file.
class RecordedModule {
 public:
  explicit RecordedModule(const QTemporaryDir& dir, const QString& name)
      : record_(dir.filePath(name + QStringLiteral(".record"))),
        picture_(dir.filePath(name + QStringLiteral(".picture"))) {}

  bool Start(QStringList args) {
    args << QStringLiteral("--record") << record_ << QStringLiteral("--picture-out") << picture_;
    return sim_.Start(args);
  }
  QString Device() const { return sim_.Device(); }
  ModsimProcess& Sim() { return sim_; }
  QByteArray Received() const { return ReadAll(record_); }
  QByteArray Picture() const { return ReadAll(picture_); }

 private:
  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  ModsimProcess sim_;
  QString record_;
  QString picture_;
};

// Bytes of every value in no fixed order, without the upload-end command's
// word inside (the module would end the picture there).
inline QByteArray PictureBytes(qsizetype size, quint32 seed = 20261212) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator random(seed);
  for (char& c : bytes) c = char(random.bounded(256));
  return bytes.contains("AT^MMSUPEND") ? QByteArray() : bytes;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
  return path;
}

}  // namespace zel::test
