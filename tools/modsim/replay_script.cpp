/*
 * Turns the text of a conversation record into a ReplayScript: ParseReplayScript checks each
 * line's time, tag and payload, then feeds the entries in order to a ScriptBuilder, which folds
 * them into the host's steps and the module's replies after each. Times become milliseconds on one
 * running clock that adds a day whenever a time goes backwards. A discarded event trims the module
 * bytes that follow it before they reach the builder. The builder's picture-tail state at the end
 * becomes endsInPictureTail. LoadReplayScript only reads the file and hands its bytes to the
 * parser.
 */
#include "tools/modsim/replay_script.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace zel::modsim {
namespace {

// Compared with the whole first line, so any extra byte after it, a trailing space or CR included,
// fails the parse.
constexpr char kFirstLine[] = "# zelmoran record 1";
// Added once for each backwards step in time, so a record that runs past midnight keeps counting
// up.
constexpr qint64 kDayMs = qint64{24} * 60 * 60 * 1000;
constexpr qsizetype kTimeLength = 12;  // HH:MM:SS.zzz

// The value of one hex digit of either case, or -1, which Unescape takes as a malformed escape.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// \xNN is its byte, every other byte itself.
std::optional<QByteArray> Unescape(QByteArrayView text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // An escape needs three more bytes after the backslash, so a lone backslash or a short \x4 at
    // the end fails the whole payload instead of being kept as it is.
    if (i + 3 >= text.size() || text[i + 1] != 'x' || Hex(text[i + 2]) < 0 ||
        Hex(text[i + 3]) < 0) {
      return std::nullopt;
    }
    // High digit times 16 plus low digit, e.g. \x0d gives 0 * 16 + 13 = 13; i then skips the x and
    // both digits.
    bytes += char(Hex(text[i + 2]) * 16 + Hex(text[i + 3]));
    i += 3;
  }
  return bytes;
}

// Milliseconds after midnight; -1 when `text` is not HH:MM:SS.zzz.
qint64 TimeOfDay(QByteArrayView text) {
  if (text.size() != kTimeLength || text[2] != ':' || text[5] != ':' || text[8] != '.') return -1;
  qint64 fields[4] = {};
  const qsizetype starts[4] = {0, 3, 6, 9};
  const qsizetype widths[4] = {2, 2, 2, 3};
  for (int f = 0; f < 4; ++f) {
    for (qsizetype i = starts[f]; i < starts[f] + widths[f]; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      fields[f] = fields[f] * 10 + (text[i] - '0');
    }
  }
  // Only hours, minutes and seconds are range-checked, since three digits cannot exceed 999. For
  // example, 23:59:59.999 gives ((23 * 60 + 59) * 60 + 59) * 1000 + 999 = 86399999.
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return -1;
  return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 1000 + fields[3];
}

// Folds parsed entries into steps; it always holds at least one step, so first() and last() are
// valid. Once the module has spoken inside a picture, inTail_ makes later picture counts add to
// tail_ until the next step is added.
class ScriptBuilder {
 public:
  explicit ScriptBuilder(ReplayScript& script) : script_(script) {
    // Whatever the module said before the host's first step came when the
    // line was opened.
    script_.steps.append(ReplayStep{});
  }

  void Open(int line, qint64 ms) {
    ReplayStep& first = script_.steps.first();
    // The constructor's placeholder is claimed by the first open only while untouched; if the
    // module spoke before any open, the open becomes a step of its own.
    if (script_.steps.size() == 1 && first.replies.isEmpty() && first.line == 0) {
      first.line = line;
      first.ms = ms;
      return;
    }
    ReplayStep step;
    step.kind = ReplayStep::Kind::Open;
    Add(step, line, ms);
  }

  void Command(int line, qint64 ms, const QByteArray& bytes) {
    ReplayStep step;
    step.kind = ReplayStep::Kind::Command;
    step.bytes = bytes;
    // The module spoke in the middle of a picture, or right at its end: the
    // host may send picture bytes before the command, however many the
    // record's host sent (none, perhaps).
    const ReplayStep& last = script_.steps.last();
    step.afterPictureTail =
        inTail_ || (last.kind == ReplayStep::Kind::Picture && !last.replies.isEmpty());
    // For example, * 100, then a module reply, then * 40 and * 20 give this command
    // afterPictureTail with tail 60.
    step.tail = tail_;
    Add(step, line, ms);
  }

  void Picture(int line, qint64 ms, qint64 count, const std::optional<QByteArray>& bytes) {
    ReplayStep& current = script_.steps.last();
    if (inTail_) {
      tail_ += count;
      return;
    }
    if (current.kind == ReplayStep::Kind::Picture) {
      if (!current.replies.isEmpty()) {
        // The module spoke in the middle of the picture: how many more bytes
        // the host sends before it hears that is a matter of timing.
        inTail_ = true;
        tail_ = count;
        return;
      }
      // Picture entries with no reply between them merge into one step, which stays checked only
      // if every entry carried its bytes; its time moves to the latest entry.
      current.count += count;
      current.checked = current.checked && bytes.has_value();
      if (current.checked) current.bytes += *bytes;
      current.ms = ms;
      return;
    }
    ReplayStep step;
    step.kind = ReplayStep::Kind::Picture;
    step.count = count;
    step.checked = bytes.has_value();
    if (bytes) step.bytes = *bytes;
    Add(step, line, ms);
  }

  void ModuleSent(int line, qint64 ms, const QByteArray& bytes) {
    ReplayStep& step = script_.steps.last();
    // Before any step of the host the times count from the first entry.
    if (step.line == 0 && step.replies.isEmpty()) step.ms = ms;
    // afterMs counts from the step's time, which for a merged picture is its last entry.
    step.replies.append(ReplayChunk{bytes, ms - step.ms, line});
  }

  bool EndsInTail() const { return inTail_; }

 private:
  // Every new step ends a picture tail, so tail_ only counts the picture bytes between a
  // mid-picture reply and the next host step.
  void Add(ReplayStep& step, int line, qint64 ms) {
    step.line = line;
    step.ms = ms;
    inTail_ = false;
    tail_ = 0;
    script_.steps.append(step);
  }

  ReplayScript& script_;
  bool inTail_ = false;
  qint64 tail_ = 0;
};

}  // namespace

bool ParseReplayScript(const QByteArray& text, const QString& name, ReplayScript* script,
                       QString* error) {
  *script = ReplayScript{};
  script->path = name;
  ScriptBuilder builder(*script);
  int number = 0;
  qint64 lastTime = -1;
  qint64 day = 0;
  qint64 droppedUnread = 0;  // module bytes still to come that the host dropped unread
  const auto fail = [&](const QString& what) {
    *error = QStringLiteral("%1: line %2: %3").arg(name).arg(number).arg(what);
    return false;
  };
  // Splits on \n alone; a last line without one still counts, and a trailing \n adds no empty
  // line.
  for (qsizetype at = 0; at < text.size();) {
    qsizetype end = text.indexOf('\n', at);
    if (end < 0) end = text.size();
    const QByteArrayView line = QByteArrayView(text).sliced(at, end - at);
    at = end + 1;
    ++number;
    if (number == 1) {
      if (line != kFirstLine)
        return fail(QStringLiteral("not a conversation record (it must begin with \"%1\")")
                        .arg(QLatin1String(kFirstLine)));
      continue;
    }
    if (line.contains('\r'))
      return fail(QStringLiteral("a carriage return in the line (lines end with \\n alone)"));
    if (line.isEmpty() || line[0] == '#') continue;
    const qint64 time = line.size() >= kTimeLength ? TimeOfDay(line.first(kTimeLength)) : -1;
    if (time < 0) return fail(QStringLiteral("an entry begins with its time, HH:MM:SS.zzz"));
    // The layout is the time, a space, one tag byte, then an optional space and payload; a 14-byte
    // line has an empty payload.
    if (line.size() < kTimeLength + 2 || line[kTimeLength] != ' ' ||
        (line.size() > kTimeLength + 2 && line[kTimeLength + 2] != ' ')) {
      return fail(
          QStringLiteral("after the time come a space, the tag, and a space before the payload"));
    }
    // Only a strictly earlier time starts a new day: 23:59:59.900 followed by 00:00:00.100 gives
    // the second entry 86400100 ms, 200 ms after the first.
    if (time < lastTime) day += kDayMs;  // midnight has passed
    lastTime = time;
    const qint64 ms = day + time;
    const char tag = line[kTimeLength + 1];
    const QByteArrayView payload =
        line.size() > kTimeLength + 3 ? line.sliced(kTimeLength + 3) : QByteArrayView();
    switch (tag) {
      case '<':
      case '>': {
        const std::optional<QByteArray> bytes = Unescape(payload);
        if (!bytes) return fail(QStringLiteral("a backslash that does not begin \\xNN"));
        if (tag == '<') {
          // Bytes the host dropped unread never reached it: a replay that
          // sent them might have them read.
          const qsizetype unread = std::min<qsizetype>(droppedUnread, bytes->size());
          // One count can span several entries: discarded 5 followed by entries of 3 and 4 bytes
          // drops all of the first and 2 bytes of the second.
          droppedUnread -= unread;
          if (bytes->size() > unread) builder.ModuleSent(number, ms, bytes->sliced(unread));
        } else if (bytes->isEmpty()) {
          return fail(QStringLiteral("a command without bytes"));
        } else {
          builder.Command(number, ms, *bytes);
        }
        break;
      }
      case '*': {
        const qsizetype space = payload.indexOf(' ');
        const QByteArrayView digits = space < 0 ? payload : payload.first(space);
        // At most 15 digits keeps toLongLong inside qint64.
        bool ok = !digits.isEmpty() && digits.size() <= 15;
        for (char c : digits) ok = ok && c >= '0' && c <= '9';
        if (!ok) return fail(QStringLiteral("a picture entry begins with its count of bytes"));
        const qint64 count = digits.toByteArray().toLongLong();
        std::optional<QByteArray> bytes;
        if (space >= 0) {
          bytes = Unescape(payload.sliced(space + 1));
          if (!bytes) return fail(QStringLiteral("a backslash that does not begin \\xNN"));
          if (bytes->size() != count) {
            return fail(QStringLiteral("the picture entry counts %1 bytes but holds %2")
                            .arg(count)
                            .arg(bytes->size()));
          }
        }
        // A zero count adds no step at all.
        if (count > 0) builder.Picture(number, ms, count, bytes);
        break;
      }
      case '!':
        if (payload == "open" || payload.startsWith("open ")) builder.Open(number, ms);
        if (payload.startsWith("discarded ")) {
          bool ok = false;
          // Offset 10 skips "discarded "; a new count replaces whatever is left of the previous
          // one. Other ! events are passed over.
          droppedUnread = payload.sliced(10).toByteArray().toLongLong(&ok);
          if (!ok || droppedUnread < 0)
            return fail(QStringLiteral("a discarded event counts its bytes"));
        }
        break;
      case '|':
        break;
      default:
        return fail(
            QStringLiteral("unknown tag '%1' (the tags are < > * | !)").arg(QLatin1Char(tag)));
    }
  }
  // Only text with no bytes leaves number at 0; a lone first line passes and yields just the
  // placeholder step.
  if (number == 0) return fail(QStringLiteral("the file is empty"));
  script->endsInPictureTail = builder.EndsInTail();
  return true;
}

bool LoadReplayScript(const QString& path, ReplayScript* script, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
  }
  // The path also names the record in parse errors.
  return ParseReplayScript(file.readAll(), path, script, error);
}

}  // namespace zel::modsim
