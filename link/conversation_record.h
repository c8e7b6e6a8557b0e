#pragma once
// The conversation record's text format (docs/record-format.md): the one
// format of the console runner's per-port logs and of the window's saved
// log. Every line is a fact ("# word value") or an entry
// ("HH:MM:SS.zzz TAG PAYLOAD"); the module's bytes and the host's commands
// are escaped as the unrecognised-bytes view shows them, so the file stays
// one entry a line and gives back every byte exactly.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace zel::record {

// The first line of every record.
inline constexpr QByteArrayView kFirstLine = "# zelmoran record 1";

enum class Tag : char {
  Module = '<',   // bytes the module sent, as one read of the port delivered them
  Command = '>',  // bytes the host wrote as a command
  Picture = '*',  // picture bytes the host wrote: their count (and the bytes, optionally)
  Monitor = '|',  // one line of the monitor, UTF-8
  Event = '!',    // what the front end did or saw: a word, then free text
};

// --- writing ---

// "HH:MM:SS.zzz", the time of day as the monitor shows it.
QByteArray TimeText(QTime time);
// One entry, without its line end.
QByteArray EntryLine(QTime time, Tag tag, QByteArrayView payload);
// One fact, without its line end: "# word value".
QByteArray FactLine(QByteArrayView word, QByteArrayView value);
// When a record starts, for its "started" fact: ISO 8601, milliseconds and
// the offset from UTC ("2026-12-13T09:15:02.114+08:00").
QByteArray StartedText(const QDateTime& when);
// The first line and the "started" fact, each with its line end.
QByteArray HeaderText(const QDateTime& started);

// Printable ASCII but the backslash stands for itself; every other byte is
// \xNN, two upper-case hex digits.
QByteArray Escape(QByteArrayView bytes);
// The exact inverse of Escape: \xNN (either case) is its byte, anything else
// itself. Nothing when a backslash does not begin \xNN.
std::optional<QByteArray> Unescape(QByteArrayView text);

// One append to the monitor (GBK) as the payloads of its `|` lines, UTF-8:
// split at "\r\n", a lone "\r" or a lone "\n"; the empty piece before the
// first break and the one after the last break frame the text and are
// dropped.
QList<QByteArray> MonitorLines(QByteArrayView gbkText);

// --- reading ---

struct Fact {
  QByteArray word;
  QByteArray value;
};

struct Entry {
  int line = 0;  // in the file, from 1
  // Milliseconds since the midnight before the first entry: a time earlier
  // than the entry before it has passed a midnight.
  qint64 ms = 0;
  Tag tag = Tag::Event;
  QByteArray text;          // the payload as written
  QByteArray bytes;         // < and >: the bytes; *: the bytes when the record holds them
  qint64 count = 0;         // *: how many picture bytes
  bool holdsBytes = false;  // *: the bytes follow the count
};

struct Record {
  QList<Fact> facts;
  QList<Entry> entries;
};

struct ParsedRecord {
  Record record;
  QString error;  // empty when the text is a record; otherwise names the line and what is wrong
  int errorLine = 0;
  bool Ok() const { return error.isEmpty(); }
};

ParsedRecord ParseRecord(QByteArrayView text);

// The module's bytes of a record: the payloads of all `<` entries, in order.
QByteArray ModuleBytes(const Record& record);

}  // namespace zel::record
