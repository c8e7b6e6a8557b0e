#pragma once
// Commands typed on the simulator's standard input, one a line, to make the
// module act on demand.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zel::modsim {

struct ControlCommand {
  enum class Kind { Banner, Say, Noise, HangUp, Restart, Quit, Invalid };
  Kind kind = Kind::Invalid;
  QByteArray text;  // Say: the bytes to send, escapes resolved
  int count = 0;    // Noise: how many bytes
};

ControlCommand ParseControlCommand(QByteArrayView line);

// \r \n \t \\ and \xHH; any other backslash stands for itself.
QByteArray Unescape(QByteArrayView text);

// Standard input as commands. Its end (or a terminal the simulator may not
// read, when it runs in the background) just means no more commands.
class ControlInput {
 public:
  bool IsOpen() const { return open_; }
  // Reads what is there (call when poll says so); unknown lines are reported
  // on standard error and skipped.
  QList<ControlCommand> Read();

 private:
  bool open_ = true;
  QByteArray pending_;
};

}  // namespace zel::modsim
