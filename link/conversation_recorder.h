#pragma once
// Turns what happens on a line into the entries of a conversation record
// (link/conversation_record.h), one line at a time, for a sink that keeps
// them: a file written as the run goes, or the window's log in memory. The
// feeds are the port (what each read delivered, opens and closes), the
// dialogue (commands and picture data as written) and the panel (the
// monitor's appends and the status line). One thread: the one it is fed on.

#include "link/conversation_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>
#include <limits>

namespace zel {

class ConversationRecorder {
 public:
  using Clock = std::function<QDateTime()>;
  // One line, without its line end.
  using Sink = std::function<void(const QByteArray& line)>;

  // Without a clock, the system's local time.
  explicit ConversationRecorder(Sink sink, Clock clock = {});
  // Where times come from from now on (tests fix them); {}: the local time.
  // Times never go back within one clock; a new clock is a new time line,
  // which the last time of the old one does not hold back.
  void SetClock(Clock clock) {
    clock_ = std::move(clock);
    lastLocalMs_ = std::numeric_limits<qint64>::min();
  }

  // --- the port ---
  // Bytes the module sent, as one read of the port delivered them.
  void ModuleSent(QByteArrayView bytes);
  // Bytes the module sent that the port dropped unread (an open discards
  // what came before it held the line): a "discarded" event with their
  // count, then the bytes. Nothing for none.
  void ModuleSentUnread(QByteArrayView bytes);
  void PortOpened(const QString& port, const QString& device);
  void PortClosed();
  // The device went away while open.
  void DeviceLost();

  // --- the dialogue ---
  void CommandWritten(QByteArrayView bytes);
  void PictureDataWritten(qint64 count);

  // --- the panel ---
  // One append to the monitor, GBK, as the dialogue made it.
  void MonitorAppended(QByteArrayView gbkText);
  void StatusShown(QByteArrayView gbkText);

  // Any other event: a word, then free text (line breaks become spaces).
  void Event(QByteArrayView word, const QString& text = {});

  // The time the next entry would carry. Never earlier than the last entry's:
  // a clock set back does not make the record read as if midnight had passed.
  QDateTime Now();
  // Its time of day, the time an entry carries.
  QTime TimeOfDay();

 private:
  void Write(record::Tag tag, QByteArrayView payload);
  // Now() as milliseconds since the epoch on the local clock (UTC plus the
  // offset), which is all an entry needs.
  qint64 LocalMs();
  // The offset from UTC of the local time. Asking the system for the local
  // time costs tens of microseconds (it looks the time zone up each time),
  // too much for an entry per picture chunk: it is asked once a second.
  int OffsetSeconds(qint64 utcMs);

  Sink sink_;
  Clock clock_;
  qint64 lastLocalMs_ = std::numeric_limits<qint64>::min();
  int lastOffsetSeconds_ = 0;
  qint64 offsetAskedAtMs_ = 0;
  int offsetSeconds_ = 0;
  bool offsetKnown_ = false;
};

}  // namespace zel
