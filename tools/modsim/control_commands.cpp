/*
 * Turns the simulator's standard input into control commands. ControlInput::Read takes what one
 * read returns, splits it at newlines, parses each complete line with ParseControlCommand and
 * reports unknown lines on standard error through Printable. Bytes after the last newline wait in
 * pending_ for the next call, and a zero-byte or failed read marks the input closed. The text of a
 * say command goes through Unescape, so control bytes can be typed as escapes.
 */
#include "tools/modsim/control_commands.h"

#include "tools/modsim/event_log.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace zel::modsim {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QByteArray Unescape(QByteArrayView text) {
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lone backslash at the very end is copied as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char e = text[i + 1];
    if (e == 'r' || e == 'n' || e == 't' || e == '\\') {
      out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : '\\';
      ++i;
    } else if (e == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      // For example, "\x41" gives 4*16+1 = 65; adding 3 to i skips the x and both digits.
      out += char(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      // Any other backslash is kept as it is, and the character after it is handled on the next
      // pass.
      out += c;
    }
  }
  return out;
}

// The first word runs up to the first space, and the rest is everything after that one space. A
// command that gets wrong arguments stays Invalid; for example, "say" needs text, and "banner x"
// is rejected.
ControlCommand ParseControlCommand(QByteArrayView line) {
  QByteArrayView trimmed = line.trimmed();
  const qsizetype space = trimmed.indexOf(' ');
  const QByteArrayView word = space < 0 ? trimmed : trimmed.first(space);
  const QByteArrayView rest = space < 0 ? QByteArrayView() : trimmed.sliced(space + 1);

  ControlCommand command;
  if (word == "banner" && rest.isEmpty()) {
    command.kind = ControlCommand::Kind::Banner;
  } else if (word == "say" && !rest.isEmpty()) {
    command.kind = ControlCommand::Kind::Say;
    command.text = Unescape(rest);
  } else if (word == "noise") {
    bool ok = false;
    const int n = rest.toByteArray().toInt(&ok);
    // The count must be from 1 to 1048576 (1 << 20); "noise 0" or a non-number stays Invalid.
    if (ok && n > 0 && n <= (1 << 20)) {
      command.kind = ControlCommand::Kind::Noise;
      command.count = n;
    }
  } else if (word == "hangup" && rest.isEmpty()) {
    command.kind = ControlCommand::Kind::HangUp;
  } else if (word == "restart" && rest.isEmpty()) {
    command.kind = ControlCommand::Kind::Restart;
  } else if (word == "quit" && rest.isEmpty()) {
    command.kind = ControlCommand::Kind::Quit;
  }
  return command;
}

QList<ControlCommand> ControlInput::Read() {
  QList<ControlCommand> commands;
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // An interrupted read, or one with nothing available yet, returns no commands but leaves the
  // input open.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return commands;
  if (n <= 0) {
    open_ = false;
    return commands;
  }
  pending_.append(buffer, n);
  qsizetype start = 0;
  for (qsizetype nl = pending_.indexOf('\n'); nl >= 0; nl = pending_.indexOf('\n', start)) {
    const QByteArray line = pending_.mid(start, nl - start).trimmed();
    start = nl + 1;
    if (line.isEmpty()) continue;
    const ControlCommand command = ParseControlCommand(line);
    if (command.kind == ControlCommand::Kind::Invalid) {
      std::fprintf(stderr, "zelmoran-modsim: unknown command: %s\n", Printable(line).constData());
    } else {
      commands.append(command);
    }
  }
  // Only whole lines are removed; a partial line stays for the next read.
  pending_.remove(0, start);
  // A line that never ends is no command; keep memory bounded.
  if (pending_.size() > (1 << 16)) pending_.clear();
  return commands;
}

}  // namespace zel::modsim
