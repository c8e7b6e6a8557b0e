/*
 * Writes and reads the conversation record's text. The writing side builds time stamps, entry
 * lines, fact lines and the header, and escapes bytes. ParseRecord reads a whole record back, line
 * by line, into facts and entries. It stops at the first line it cannot read and reports that
 * line's number and what is wrong; the entries read before it stay in the record. Entry times are
 * folded onto a running day count. MonitorLines turns one GBK monitor append into UTF-8 `|`
 * payloads, and ModuleBytes joins the module's `<` bytes back into one stream.
 */
#include "link/conversation_record.h"

#include "link/gbk.h"
#include "link/non_printing.h"

#include <cstdlib>
#include <utility>

namespace zel::record {

namespace {

// Added to every later entry each time ParseRecord sees the time of day go back.
constexpr qint64 kDayMs = qint64{24} * 60 * 60 * 1000;
constexpr qsizetype kTimeLength = 12;  // "HH:MM:SS.zzz"

QByteArray TwoDigits(int n) { return QByteArray::number(n).rightJustified(2, '0'); }

// Accepts both cases, so Unescape also takes lower-case \xnn, though Escape's output is
// upper-case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Digits at `text[at, at + n)` as a number; -1 when any is not a digit.
int Digits(QByteArrayView text, qsizetype at, qsizetype n) {
  int value = 0;
  for (qsizetype i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Milliseconds since midnight of "HH:MM:SS.zzz"; -1 when it is not such a time.
qint64 ParseTime(QByteArrayView text) {
  // The separators are checked before any digit. The hour must be 00 to 23, minutes and seconds 00
  // to 59; three digits keep the milliseconds within 999. For example, "09:15:02.114" gives
  // ((9*60+15)*60+2)*1000+114 = 33302114.
  if (text.size() != kTimeLength || text[2] != ':' || text[5] != ':' || text[8] != '.') return -1;
  const int h = Digits(text, 0, 2);
  const int m = Digits(text, 3, 2);
  const int s = Digits(text, 6, 2);
  const int z = Digits(text, 9, 3);
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || z < 0) return -1;
  return ((h * 60 + m) * 60 + s) * 1000 + z;
}

// Any byte may be cast to Tag. Only the five tag characters reach a case, and every other byte
// falls through to false.
bool IsTag(char c) {
  switch (static_cast<Tag>(c)) {
    case Tag::Module:
    case Tag::Command:
    case Tag::Picture:
    case Tag::Monitor:
    case Tag::Event:
      return true;
  }
  return false;
}

// Shown in an error message: the line as it reads, cut when long.
QString Quoted(QByteArrayView text) {
  constexpr qsizetype kShown = 60;
  QString shown = QString::fromUtf8(text.first(std::min(text.size(), kShown)));
  if (text.size() > kShown) shown += QStringLiteral("...");
  return QStringLiteral("\"%1\"").arg(shown);
}

// The payload of a `*` entry: the count, then optionally a space and the bytes.
QString ReadPicturePayload(Entry& entry) {
  const QByteArrayView payload(entry.text);
  const qsizetype space = payload.indexOf(' ');
  const QByteArrayView digits = space < 0 ? payload : payload.first(space);
  bool ok = !digits.isEmpty() && digits.size() <= 15;
  for (char c : digits) ok = ok && c >= '0' && c <= '9';
  if (!ok)
    return QStringLiteral("a picture entry begins with its count of bytes, not %1")
        .arg(Quoted(payload));
  entry.count = digits.toByteArray().toLongLong();
  // A count alone is valid: holdsBytes stays false and bytes stays empty.
  if (space < 0) return {};
  const std::optional<QByteArray> bytes = Unescape(payload.sliced(space + 1));
  if (!bytes)
    return QStringLiteral("a backslash that does not begin \\xNN in %1").arg(Quoted(payload));
  if (bytes->size() != entry.count) {
    return QStringLiteral("the picture entry counts %1 bytes but holds %2")
        .arg(entry.count)
        .arg(bytes->size());
  }
  entry.bytes = *bytes;
  entry.holdsBytes = true;
  return {};
}

// Reads one entry line into `entry`; the empty string, or what is wrong.
QString ReadEntry(QByteArrayView line, Entry& entry) {
  // A line shorter than the time, or one whose first 12 bytes are not a valid time, fails before
  // the tag is looked at.
  const qint64 time = line.size() >= kTimeLength ? ParseTime(line.first(kTimeLength)) : -1;
  if (time < 0)
    return QStringLiteral("an entry begins with its time as HH:MM:SS.zzz: %1").arg(Quoted(line));
  entry.ms = time;
  // At least 14 bytes are needed: the time, a space and a tag.
  if (line.size() < kTimeLength + 2 || line[kTimeLength] != ' ' || !IsTag(line[kTimeLength + 1])) {
    return QStringLiteral("after the time comes a space and one of the tags < > * | !: %1")
        .arg(Quoted(line));
  }
  entry.tag = static_cast<Tag>(line[kTimeLength + 1]);
  const QByteArrayView rest = line.sliced(kTimeLength + 2);
  // The payload is optional. A line that ends right after the tag gives an empty text, which is
  // how EntryLine writes an empty payload.
  if (!rest.isEmpty() && rest[0] != ' ') {
    return QStringLiteral("after the tag comes a space and the payload, or the line's end: %1")
        .arg(Quoted(line));
  }
  entry.text = rest.isEmpty() ? QByteArray() : rest.sliced(1).toByteArray();
  // `<` and `>` payloads are unescaped into bytes, `*` is parsed for its count, and `|` and `!`
  // keep only their text.
  switch (entry.tag) {
    case Tag::Module:
    case Tag::Command: {
      const std::optional<QByteArray> bytes = Unescape(entry.text);
      if (!bytes)
        return QStringLiteral("a backslash that does not begin \\xNN in %1").arg(Quoted(line));
      entry.bytes = *bytes;
      return {};
    }
    case Tag::Picture:
      return ReadPicturePayload(entry);
    case Tag::Monitor:
    case Tag::Event:
      return {};
  }
  return {};
}

}  // namespace

// Each field is below 100 and milliseconds below 1000, so fixed digit slots are enough:
// 9:05:07.042 becomes "09:05:07.042", with separators at 2, 5 and 8.
QByteArray TimeText(QTime time) {
  // Digit by digit: a record writes one per entry, a picture an entry per chunk.
  const int parts[] = {time.hour(), time.minute(), time.second()};
  char text[kTimeLength];
  for (qsizetype i = 0; i < 3; ++i) {
    text[i * 3] = static_cast<char>('0' + parts[i] / 10);
    text[i * 3 + 1] = static_cast<char>('0' + parts[i] % 10);
    text[i * 3 + 2] = i < 2 ? ':' : '.';
  }
  const int ms = time.msec();
  text[9] = static_cast<char>('0' + ms / 100);
  text[10] = static_cast<char>('0' + ms / 10 % 10);
  text[11] = static_cast<char>('0' + ms % 10);
  return QByteArray(text, kTimeLength);
}

QByteArray EntryLine(QTime time, Tag tag, QByteArrayView payload) {
  QByteArray line;
  // The extra 3 bytes are the space, the tag and the space before a payload.
  line.reserve(kTimeLength + 3 + payload.size());
  line += TimeText(time);
  line += ' ';
  line += static_cast<char>(tag);
  if (!payload.isEmpty()) {
    line += ' ';
    line += payload;
  }
  return line;
}

// ParseRecord splits at the first space after "# ", so a value may itself hold spaces.
QByteArray FactLine(QByteArrayView word, QByteArrayView value) {
  QByteArray line = "# " + word.toByteArray();
  if (!value.isEmpty()) line += ' ' + value.toByteArray();
  return line;
}

// The sign comes from the offset in minutes, so UTC gives '+'. For example, +480 gives "+08:00"
// and -330 gives "-05:30".
QByteArray StartedText(const QDateTime& when) {
  const int offsetMinutes = when.offsetFromUtc() / 60;
  const int absolute = std::abs(offsetMinutes);
  return when.date().toString(Qt::ISODate).toLatin1() + 'T' + TimeText(when.time()) +
         (offsetMinutes < 0 ? '-' : '+') + TwoDigits(absolute / 60) + ':' +
         TwoDigits(absolute % 60);
}

QByteArray HeaderText(const QDateTime& started) {
  return kFirstLine.toByteArray() + '\n' + FactLine("started", StartedText(started)) + '\n';
}

QByteArray Escape(QByteArrayView bytes) { return EscapeNonPrinting(bytes); }

std::optional<QByteArray> Unescape(QByteArrayView text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.append(text[i]);
      continue;
    }
    // A backslash needs three more bytes ("xNN"); a truncated escape at the end yields nothing.
    if (i + 3 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 2]);
    const int low = HexValue(text[i + 3]);
    if (text[i + 1] != 'x' || high < 0 || low < 0) return std::nullopt;
    bytes.append(static_cast<char>(high * 16 + low));
    // Together with the loop's increment, this skips all four bytes of the escape. For example,
    // "a\x0Ab" gives 'a', 0x0A, 'b'.
    i += 3;
  }
  return bytes;
}

QList<QByteArray> MonitorLines(QByteArrayView gbkText) {
  QList<QByteArray> pieces;
  QByteArray piece;
  for (qsizetype i = 0; i < gbkText.size(); ++i) {
    const char c = gbkText[i];
    if (c != '\r' && c != '\n') {
      piece.append(c);
      continue;
    }
    // "\r\n" counts as one break, not two.
    if (c == '\r' && i + 1 < gbkText.size() && gbkText[i + 1] == '\n') ++i;
    pieces.append(std::exchange(piece, {}));
  }
  // For example, "\r\nOK\r\n" collects ["", "OK"] plus the trailing "", which is trimmed to
  // ["OK"]. Empty pieces between breaks, as in "A\n\nB", are kept.
  const bool broken = !pieces.isEmpty();
  pieces.append(piece);
  // The framing breaks: an empty piece before the first break and after the last.
  if (broken && pieces.first().isEmpty()) pieces.removeFirst();
  // The emptiness check is needed because "\n" alone yields ["", ""], and removing the first piece
  // leaves one.
  if (broken && !pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
  // With no break there is exactly one piece, so an empty append gives no lines at all.
  if (!broken && pieces.first().isEmpty()) pieces.clear();
  QList<QByteArray> lines;
  lines.reserve(pieces.size());
  for (const QByteArray& gbk : pieces) lines.append(gbk::Decode(gbk).toUtf8());
  return lines;
}

ParsedRecord ParseRecord(QByteArrayView text) {
  ParsedRecord parsed;
  // Returns a copy of parsed with the error set; the entries read so far are kept.
  const auto fail = [&parsed](int line, const QString& what) {
    parsed.errorLine = line;
    parsed.error = QStringLiteral("line %1: %2").arg(line).arg(what);
    return parsed;
  };
  qint64 dayMs = 0;
  qint64 lastTime = -1;
  int number = 0;
  qsizetype at = 0;
  // A final "\n" ends the last line without adding an empty one, and a last line without "\n" is
  // still read.
  while (at < text.size()) {
    qsizetype end = text.indexOf('\n', at);
    if (end < 0) end = text.size();
    const QByteArrayView line = text.sliced(at, end - at);
    at = end + 1;
    ++number;
    if (number == 1) {
      // The first line must match exactly, with nothing trailing.
      if (line != kFirstLine) {
        return fail(1, QStringLiteral(
                           "not a conversation record: the first line must read \"%1\", not %2")
                           .arg(QString::fromLatin1(kFirstLine), Quoted(line)));
      }
      continue;
    }
    if (line.contains('\r')) {
      return fail(number,
                  QStringLiteral("a carriage return in the line (lines end with \\n alone)"));
    }
    // Blank lines are allowed anywhere after the first line and are skipped.
    if (line.isEmpty()) continue;
    if (line[0] == '#') {
      if (line.size() < 3 || line[1] != ' ' || line[2] == ' ') {
        return fail(number, QStringLiteral("a fact reads \"# word value\": %1").arg(Quoted(line)));
      }
      const QByteArrayView fact = line.sliced(2);
      const qsizetype space = fact.indexOf(' ');
      parsed.record.facts.append({fact.first(space < 0 ? fact.size() : space).toByteArray(),
                                  space < 0 ? QByteArray() : fact.sliced(space + 1).toByteArray()});
      continue;
    }
    Entry entry;
    entry.line = number;
    if (const QString wrong = ReadEntry(line, entry); !wrong.isEmpty()) return fail(number, wrong);
    // Only a strictly earlier time counts as a passed midnight. For example, 23:59:59.900 followed
    // by 00:00:00.100 gives 86400100; equal times do not advance the day. lastTime holds the raw
    // time of day, not the folded one.
    if (entry.ms < lastTime) dayMs += kDayMs;
    lastTime = entry.ms;
    entry.ms += dayMs;
    parsed.record.entries.append(std::move(entry));
  }
  // The count is 0 only for empty text. A record holding just its first line is valid.
  if (number == 0) return fail(1, QStringLiteral("the record is empty"));
  return parsed;
}

QByteArray ModuleBytes(const Record& record) {
  QByteArray bytes;
  for (const Entry& entry : record.entries) {
    if (entry.tag == Tag::Module) bytes += entry.bytes;
  }
  return bytes;
}

}  // namespace zel::record
