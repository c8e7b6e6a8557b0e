#include "link/conversation_recorder.h"

#include "link/gbk.h"

#include <utility>

namespace zel {

namespace {

QByteArray OneLine(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line.toUtf8();
}

}  // namespace

ConversationRecorder::ConversationRecorder(Sink sink, Clock clock)
    : sink_(std::move(sink)), clock_(std::move(clock)) {}

QDateTime ConversationRecorder::Now() {
  const QDateTime now = clock_();
  if (!last_.isValid() || now >= last_) last_ = now;
  return last_;
}

void ConversationRecorder::Write(record::Tag tag, QByteArrayView payload) {
  if (sink_) sink_(record::EntryLine(Now().time(), tag, payload));
}

void ConversationRecorder::ModuleSent(QByteArrayView bytes) {
  if (!bytes.isEmpty()) Write(record::Tag::Module, record::Escape(bytes));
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
  Write(record::Tag::Picture, QByteArray::number(count));
}

void ConversationRecorder::MonitorAppended(QByteArrayView gbkText) {
  const QList<QByteArray> lines = record::MonitorLines(gbkText);
  if (lines.isEmpty()) return;
  // One time for the whole append, as the monitor stamps it once.
  const QTime at = Now().time();
  for (const QByteArray& line : lines) {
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
