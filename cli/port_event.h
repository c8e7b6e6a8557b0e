#pragma once
// One thing that happened on one port, as the port's thread hands it to the
// printer. Plain values only: it crosses threads by copy.

#include <QJsonObject>
#include <QString>

#include <functional>

namespace zel::cli {

struct PortEvent {
  int port = 0;           // index into the ports as given
  QString name;           // "event" in JSON: open, echo-off, sim, ..., result, summary
  QString text;           // the line's text, the window's words where it has them
  QJsonObject fields;     // further JSON fields ("ok", "reason", "sent", "round", ...)
  bool progress = false;  // upload progress: stderr, only on a terminal
  bool final = false;     // a result: the end of the port's job, or of one round of it
  int exitCode = 0;       // with final
  qint64 elapsedMs = -1;  // with final: how long the job (the round) took; -1 when not run
  // One line of the port's record (--log-dir), in the order the port made it;
  // such an event carries nothing else and prints nothing.
  QByteArray recordLine;

  // An event of the port's job: its name, its text, further fields.
  static PortEvent Named(int port, const QString& name, const QString& text,
                         const QJsonObject& fields = {}) {
    PortEvent event;
    event.port = port;
    event.name = name;
    event.text = text;
    event.fields = fields;
    return event;
  }

  // One line of the port's record (--log-dir).
  static PortEvent RecordLine(int port, const QByteArray& line) {
    PortEvent event;
    event.port = port;
    event.recordLine = line;
    return event;
  }

  // Upload progress: on a terminal only, never in a report.
  static PortEvent Progress(int port, qint64 sent, qint64 total, int percent) {
    PortEvent event;
    event.port = port;
    event.name = QStringLiteral("progress");
    event.progress = true;
    event.fields = {{QStringLiteral("sent"), sent}, {QStringLiteral("total"), total}};
    event.text = QStringLiteral("%1%").arg(percent);
    return event;
  }

  // The port's closing event: its exit code and the reason.
  static PortEvent Result(int port, int exitCode, const QString& reason) {
    PortEvent event;
    event.port = port;
    event.name = QStringLiteral("result");
    event.final = true;
    event.exitCode = exitCode;
    event.text = reason;
    return event;
  }
};

// Where a port's thread hands its events.
using EventSink = std::function<void(const PortEvent&)>;

}  // namespace zel::cli
