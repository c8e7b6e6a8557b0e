/*
 * Prints each port's events as they arrive. A result raises the exit code to the highest seen and
 * counts toward Finished. Progress text is kept per port and drawn as one line on stderr. Every
 * other event becomes one line on stdout. Before a line is printed the progress line is wiped, and
 * it is redrawn afterwards, so the two streams do not mix on a terminal.
 */
#include "cli/reporter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zel::cli {

QString PlainLine(const QString& port, const PortEvent& event) {
  // Only results get the round prefix and the ok/failed wording; other events print their text as
  // it is. E.g. port ttyUSB0, round 3, code 4 reads "ttyUSB0: round 3: failed (4): reason".
  if (!event.final) return QStringLiteral("%1: %2").arg(port, event.text);
  const QJsonValue round = event.fields.value(QStringLiteral("round"));
  const QString prefix = round.isDouble()
                             ? QStringLiteral("%1: round %2: ").arg(port).arg(round.toInt())
                             : port + QStringLiteral(": ");
  return event.exitCode == 0
             ? prefix + QStringLiteral("ok: ") + event.text
             : prefix + QStringLiteral("failed (%1): %2").arg(event.exitCode).arg(event.text);
}

Reporter::Reporter(QStringList ports, bool json, FILE* out, FILE* err, bool errIsTerminal)
    : ports_(std::move(ports)), json_(json), out_(out), err_(err), errIsTerminal_(errIsTerminal) {
  progress_.resize(ports_.size());
}

void Reporter::Take(const PortEvent& event) {
  if (event.final) {
    // Counted before the silence check, so after an interrupt the exit code and the count still
    // include every result.
    ++finished_;
    exitCode_ = std::max(exitCode_, event.exitCode);
  }
  if (silenced_) return;
  if (event.progress) {
    // Progress is dropped when stderr is not a terminal, where the in-place redraws would only
    // clutter the output.
    if (!errIsTerminal_) return;
    progress_[event.port] = event.text;
    DrawProgress();
    return;
  }
  // A finished port's progress is dropped, so the next redraw leaves that port out.
  if (event.final) progress_[event.port].clear();
  // What a step measured is a line of its own in JSON; the plain lines tell
  // the outcome, and the records (--db, --junit) carry every measurement.
  if (!json_ && event.name == QLatin1String("measurement")) return;
  PrintLine(event);
}

void Reporter::Refuse(int port, int exitCode, const QString& reason) {
  Take(PortEvent::Result(port, exitCode, reason));
}

void Reporter::PrintLine(const PortEvent& event) {
  // Taken before ClearProgress resets the flag, so the line is redrawn only if it was showing.
  const bool redraw = progressShown_;
  ClearProgress();
  QByteArray line;
  const QString& port = ports_.at(event.port);
  if (json_) {
    // The event's own fields come first; port, event and the result keys overwrite any field of
    // the same name.
    QJsonObject object = event.fields;
    object.insert(QStringLiteral("port"), port);
    object.insert(QStringLiteral("event"), event.name);
    if (event.final) {
      object.insert(QStringLiteral("ok"), event.exitCode == 0);
      object.insert(QStringLiteral("reason"), event.text);
      object.insert(QStringLiteral("code"), event.exitCode);
    } else if (!event.text.isEmpty()) {
      object.insert(QStringLiteral("text"), event.text);
    }
    line = QJsonDocument(object).toJson(QJsonDocument::Compact);
  } else {
    line = PlainLine(port, event).toUtf8();
  }
  line += '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out_);
  std::fflush(out_);
  if (redraw) DrawProgress();
}

// One line for every port's upload, redrawn in place.
void Reporter::DrawProgress() {
  QString line;
  for (qsizetype i = 0; i < progress_.size(); ++i) {
    if (progress_[i].isEmpty()) continue;
    if (!line.isEmpty()) line += QStringLiteral("  ");
    line += ports_.at(i) + QLatin1Char(' ') + progress_[i];
  }
  if (line.isEmpty()) {
    ClearProgress();
    return;
  }
  // A carriage return and erase-to-end-of-line rewrite the line in place without a newline.
  const QByteArray bytes = "\r\x1b[K" + line.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err_);
  std::fflush(err_);
  progressShown_ = true;
}

void Reporter::ClearProgress() {
  if (!progressShown_) return;
  std::fputs("\r\x1b[K", err_);
  std::fflush(err_);
  progressShown_ = false;
}

}  // namespace zel::cli
