#pragma once
// A conversation record as the tests read it back, by its own small rules
// (docs/record-format.md), not by the tool's reader: the lines of a file,
// an entry's time, tag and payload, the monitor's lines and the module's
// bytes as written (escaped).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTime>

namespace zel::test::record {

// The file's lines, without their line ends; empty when it cannot be read.
inline QList<QByteArray> Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray text = file.readAll();
  if (text.endsWith('\n')) text.chop(1);
  return text.isEmpty() ? QList<QByteArray>() : text.split('\n');
}

// "HH:MM:SS.zzz T payload": the time, the tag, the payload.
inline QTime TimeOf(const QByteArray& entry) {
  return QTime::fromString(QString::fromLatin1(entry.left(12)), QStringLiteral("HH:mm:ss.zzz"));
}
inline char TagOf(const QByteArray& entry) { return entry.size() > 13 ? entry.at(13) : '\0'; }
inline QByteArray PayloadOf(const QByteArray& entry) { return entry.mid(15); }
inline bool IsEntry(const QByteArray& line) {
  return !line.startsWith('#') && TimeOf(line).isValid();
}

// The entries without their times ("TAG payload"), leaving out those with
// the tags in `leftOut`.
inline QList<QByteArray> Untimed(const QList<QByteArray>& lines, QByteArrayView leftOut = {}) {
  QList<QByteArray> entries;
  for (const QByteArray& line : lines) {
    if (!IsEntry(line) || leftOut.contains(TagOf(line))) continue;
    entries << line.mid(13);
  }
  return entries;
}

// The payloads of the entries with tag `tag`, in order.
inline QList<QByteArray> PayloadsOf(const QList<QByteArray>& lines, char tag) {
  QList<QByteArray> payloads;
  for (const QByteArray& line : lines) {
    if (IsEntry(line) && TagOf(line) == tag) payloads << PayloadOf(line);
  }
  return payloads;
}

// The module's bytes as written: the `<` payloads joined. Escaping works
// byte by byte, so this is the escaped form of all the bytes, however the
// reads cut them.
inline QByteArray ModuleText(const QList<QByteArray>& lines) {
  return PayloadsOf(lines, '<').join();
}

// The module's bytes that reached the host, escaped: as ModuleText, without
// the first N bytes of the `<` entries after each `! discarded N`, which the
// host dropped unread (a replay never sends them).
inline QByteArray HeardText(const QList<QByteArray>& lines) {
  QByteArray heard;
  qsizetype unread = 0;
  for (const QByteArray& line : lines) {
    if (!IsEntry(line)) continue;
    const QByteArray payload = PayloadOf(line);
    if (TagOf(line) == '!' && payload.startsWith("discarded ")) {
      unread += payload.mid(10).toLongLong();
      continue;
    }
    if (TagOf(line) != '<') continue;
    qsizetype at = 0;
    // An escaped byte is "\xNN"; any other character is a byte of its own.
    for (; unread > 0 && at < payload.size(); --unread) at += payload.at(at) == '\\' ? 4 : 1;
    heard += payload.mid(at);
  }
  return heard;
}

}  // namespace zel::test::record
