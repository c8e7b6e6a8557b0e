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

namespace zel {

class ConversationRecorder {
 public:
  using Clock = std::function<QDateTime()>;
  // One line, without its line end.
  using Sink = std::function<void(const QByteArray& line)>;

  explicit ConversationRecorder(Sink sink, Clock clock = &QDateTime::currentDateTime);

  // --- the port ---
  // Bytes the module sent, as one read of the port delivered them.
  void ModuleSent(QByteArrayView bytes);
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

 private:
  void Write(record::Tag tag, QByteArrayView payload);

  Sink sink_;
  Clock clock_;
  QDateTime last_;
};

}  // namespace zel
