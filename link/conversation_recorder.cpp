/*
 * Turns each feed call into one or more record lines and hands each line to the sink, stamped with
 * the time of day. Times come from the injected clock or, without one, from the system's UTC time
 * plus a cached local offset. LocalMs never lets the stamp go back within one clock, and Now and
 * TimeOfDay both read that clamped value.
 */
#include "link/conversation_recorder.h"

#include "link/gbk.h"

#include <utility>

namespace zel {

namespace {

QByteArray OneLine(const QString& text) {
  QString line = text;
  // "\r\n" is replaced first so that it becomes one space, not two.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line.toUtf8();
}

}  // namespace

ConversationRecorder::ConversationRecorder(Sink sink, Clock clock)
    : sink_(std::move(sink)), clock_(std::move(clock)) {}

int ConversationRecorder::OffsetSeconds(qint64 utcMs) {
  // The offset is asked for again once it is a second old, or when the clock has gone back before
  // the last ask.
  if (!offsetKnown_ || utcMs - offsetAskedAtMs_ >= 1000 || utcMs < offsetAskedAtMs_) {
    offsetSeconds_ = QDateTime::currentDateTime().offsetFromUtc();
    offsetAskedAtMs_ = utcMs;
    offsetKnown_ = true;
  }
  return offsetSeconds_;
}

qint64 ConversationRecorder::LocalMs() {
  qint64 utcMs = 0;
  int offset = 0;
  if (clock_) {
    const QDateTime now = clock_();
    utcMs = now.toMSecsSinceEpoch();
    offset = now.offsetFromUtc();
  } else {
    utcMs = QDateTime::currentMSecsSinceEpoch();
    offset = OffsetSeconds(utcMs);
  }
  // For example, UTC plus an offset of 28800 s adds 28,800,000 ms.
  const qint64 local = utcMs + qint64(offset) * 1000;
  // An earlier reading leaves the last time and its offset in place, so the stamp holds still
  // instead of going back. After SetClock resets lastLocalMs_, the first reading is always taken.
  if (local >= lastLocalMs_) {
    lastLocalMs_ = local;
    lastOffsetSeconds_ = offset;
  }
  return lastLocalMs_;
}

QDateTime ConversationRecorder::Now() {
  const qint64 local = LocalMs();
  // Subtracting the same offset the clamped time was stored with returns its UTC instant, so Now
  // agrees with TimeOfDay.
  return QDateTime::fromMSecsSinceEpoch(local - qint64(lastOffsetSeconds_) * 1000,
                                        Qt::OffsetFromUTC, lastOffsetSeconds_);
}

QTime ConversationRecorder::TimeOfDay() {
  constexpr qint64 kDayMs = qint64{24} * 60 * 60 * 1000;
  const qint64 ms = LocalMs() % kDayMs;
  // The % can be negative for times before the epoch, so a day is added back.
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms < 0 ? ms + kDayMs : ms));
}

void ConversationRecorder::Write(record::Tag tag, QByteArrayView payload) {
  // Without a sink nothing is written, and the clock is not read.
  if (sink_) sink_(record::EntryLine(TimeOfDay(), tag, payload));
}

void ConversationRecorder::ModuleSent(QByteArrayView bytes) {
  if (!bytes.isEmpty()) Write(record::Tag::Module, record::Escape(bytes));
}

void ConversationRecorder::ModuleSentUnread(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  // The "discarded" event comes first, then the bytes as a normal `<` entry.
  Event("discarded", QString::number(bytes.size()));
  ModuleSent(bytes);
}

void ConversationRecorder::PortOpened(const QString& port, const QString& device) {
  Event("open", port + QLatin1Char(' ') + device);
}

void ConversationRecorder::PortClosed() { Event("close"); }

void ConversationRecorder::DeviceLost() { Event("lost"); }

void ConversationRecorder::CommandWritten(QByteArrayView bytes) {
  Write(record::Tag::Command, record::Escape(bytes));
}

void ConversationRecorder::PictureDataWritten(qint64 count) {
  // Only the count is written, so these `*` entries never hold their bytes.
  Write(record::Tag::Picture, QByteArray::number(count));
}

void ConversationRecorder::MonitorAppended(QByteArrayView gbkText) {
  const QList<QByteArray> lines = record::MonitorLines(gbkText);
  if (lines.isEmpty()) return;
  // One time for the whole append, as the monitor stamps it once.
  const QTime at = TimeOfDay();
  for (const QByteArray& line : lines) {
    // Monitor lines are already UTF-8 and are written without escaping.
    if (sink_) sink_(record::EntryLine(at, record::Tag::Monitor, line));
  }
}

void ConversationRecorder::StatusShown(QByteArrayView gbkText) {
  Event("status", gbk::Decode(gbkText.toByteArray()));
}

void ConversationRecorder::Event(QByteArrayView word, const QString& text) {
  QByteArray payload = word.toByteArray();
  if (!text.isEmpty()) payload += ' ' + OneLine(text);
  Write(record::Tag::Event, payload);
}

}  // namespace zel
