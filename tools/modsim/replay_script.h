#pragma once
// A conversation record (docs/record-format.md) read as a script for the
// module to play: the host's side as steps to wait for (it opens the line,
// it sends a command, it sends picture bytes), and after each step what the
// module sent, with its time after the step. Monitor lines and events other
// than the opens are for people; they are passed over.
//
// The module reads the record by itself, as any device on the line would:
// it shares no code with the tool that wrote it, only the format.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zel::modsim {

// Bytes the module sent, due `afterMs` after its step.
struct ReplayChunk {
  QByteArray bytes;
  qint64 afterMs = 0;
  int line = 0;
};

struct ReplayStep {
  enum class Kind {
    Open,     // the host opens the line
    Command,  // the host sends these bytes
    Picture,  // the host sends `count` picture bytes
  };
  Kind kind = Kind::Open;
  int line = 0;   // where the step is in the record (0: before the first entry)
  qint64 ms = 0;  // when it ended, on the record's clock
  QByteArray
      bytes;  // Command: what the host sends; Picture: the bytes, when the record holds them all
  qint64 count = 0;      // Picture
  bool checked = false;  // Picture: `bytes` are there to compare
  // Command: the module spoke in the middle of a picture, which a host hears
  // only when it reads: picture bytes before the command come in a number
  // of their own each time. `tail` is how many the record has.
  bool afterPictureTail = false;
  qint64 tail = 0;
  QList<ReplayChunk> replies;  // what the module sent after this step, before the next
};

struct ReplayScript {
  QString path;
  QList<ReplayStep> steps;  // the first is always an open
  // The record ends in picture bytes after the module spoke mid-picture:
  // whatever the host sends after the last step is taken as such.
  bool endsInPictureTail = false;
};

// The script of the record in `path`, or false with what is wrong (the file,
// the line and why) in `error`.
bool LoadReplayScript(const QString& path, ReplayScript* script, QString* error);
// The same from the record's text; `name` names it in errors.
bool ParseReplayScript(const QByteArray& text, const QString& name, ReplayScript* script,
                       QString* error);

}  // namespace zel::modsim
