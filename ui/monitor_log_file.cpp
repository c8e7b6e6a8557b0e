#include "ui/monitor_log_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace zel::ui {

namespace {

// The reason from what the file system shows; the system's own words when it
// shows nothing that explains the failure.
QString Reason(const QString& path, const QString& systemWords) {
  const QFileInfo target(path);
  const QFileInfo folder(target.absolutePath());
  const QString folderName = QDir::toNativeSeparators(folder.filePath());
  if (!folder.exists()) return QStringLiteral("文件夹 %1 不存在。").arg(folderName);
  if (!folder.isDir()) return QStringLiteral("%1 不是文件夹。").arg(folderName);
  if (target.isDir()) return QStringLiteral("%1 是一个文件夹，不能当作文件保存。").arg(path);
  if (!folder.isWritable())
    return QStringLiteral("没有在文件夹 %1 中写入文件的权限。").arg(folderName);
  if (target.exists() && !target.isWritable())
    return QStringLiteral("没有改写 %1 的权限。").arg(path);
  return QStringLiteral("写入 %1 时出错（%2）。磁盘可能已满，或文件超出了允许的大小。")
      .arg(path, systemWords);
}

}  // namespace

QString WriteLogFile(const QString& path, const QString& text) {
  return WriteLogFile(path, text.toUtf8());
}

QString WriteLogFile(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) return QStringLiteral("没有给出文件名。");
  QSaveFile file(path);
  // Never write the target in place: a failure must leave it whole.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return Reason(path, file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString words = file.errorString();
    file.cancelWriting();
    file.commit();  // drops the temporary file
    return Reason(path, words);
  }
  if (!file.commit()) return Reason(path, file.errorString());
  return {};
}

}  // namespace zel::ui
