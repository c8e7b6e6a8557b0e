/*
 * Turns one port's matched module answers and job step events into measurement events sent to the
 * sink. Heard keeps the latest +CSQ figure and +COPS name. After is called with each step event
 * and emits what that step stands for, usually followed by the step's duration. Durations come
 * from a single clock started in the constructor: each runs from the previous Duration call.
 * Upload start and end bracket the rate separately.
 */
#include "cli/step_measurements.h"

#include "link/gbk.h"

#include <QRegularExpression>

#include <cmath>

namespace zel::cli {

StepMeasurements::StepMeasurements(int port, EventSink sink) : port_(port), sink_(std::move(sink)) {
  clock_.start();
}

// The regex only needs one to three digits followed by a comma; the range is not checked here, so
// 99 passes through and SignalDbm turns it away.
std::optional<int> StepMeasurements::SignalFigure(const QByteArray& answer) {
  static const QRegularExpression csq(QStringLiteral("\\+CSQ:\\s*(\\d{1,3})\\s*,"));
  const QRegularExpressionMatch match = csq.match(QString::fromLatin1(answer));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

std::optional<int> StepMeasurements::SignalDbm(int figure) {
  if (figure < 0 || figure > 31) return std::nullopt;
  // For example, 21 gives -113 + 42 = -71 dBm, 0 gives -113 and 31 gives -51.
  return -113 + 2 * figure;
}

QString StepMeasurements::OperatorName(const QByteArray& answer) {
  const qsizetype at = answer.indexOf("+COPS:");
  if (at < 0) return {};
  QByteArray line = answer.mid(at + 6);
  line = line.left(line.indexOf('\r') >= 0 ? line.indexOf('\r') : line.indexOf('\n')).trimmed();
  const qsizetype open = line.indexOf('"');
  const qsizetype close = open >= 0 ? line.indexOf('"', open + 1) : -1;
  if (open < 0 || close < 0) return {};
  // The name is the text between the first two quotes after the prefix, on that prefix's line,
  // decoded as GBK.
  return gbk::Decode(line.mid(open + 1, close - open - 1));
}

void StepMeasurements::Heard(ModuleReply reply, const QByteArray& text) {
  // Each answer replaces the kept value, and one that fails to parse clears it, so a step is
  // judged only on the latest answer.
  if (reply == ModuleReply::SignalAnswer) signal_ = SignalFigure(text);
  if (reply == ModuleReply::OperatorAnswer) operator_ = OperatorName(text);
}

void StepMeasurements::Measure(const QString& step, const QString& name, const QJsonValue& value,
                               const QString& unit, std::optional<double> low,
                               std::optional<double> high, std::optional<bool> passed) {
  PortEvent event;
  event.port = port_;
  event.name = QStringLiteral("measurement");
  event.fields = {{QStringLiteral("step"), step},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("value"), value}};
  // For example, "signal: 21 rssi (limits 7 to 29): passed", where a missing limit prints as "-".
  QString text = name + QStringLiteral(": ") +
                 (value.isString() ? value.toString() : QString::number(value.toDouble()));
  if (!unit.isEmpty()) {
    event.fields.insert(QStringLiteral("unit"), unit);
    text += QLatin1Char(' ') + unit;
  }
  if (low) event.fields.insert(QStringLiteral("low"), *low);
  if (high) event.fields.insert(QStringLiteral("high"), *high);
  if (low || high) {
    text += QStringLiteral(" (limits %1 to %2)")
                .arg(low ? QString::number(*low) : QStringLiteral("-"),
                     high ? QString::number(*high) : QStringLiteral("-"));
  }
  if (passed) {
    event.fields.insert(QStringLiteral("passed"), *passed);
    text += *passed ? QStringLiteral(": passed") : QStringLiteral(": failed");
  }
  event.text = text;
  sink_(event);
}

void StepMeasurements::Duration(const QString& step) {
  const qint64 now = clock_.elapsed();
  Measure(step, QStringLiteral("duration"), double(now - stepBegan_) / 1000.0, QStringLiteral("s"));
  // The next step's duration starts here. Steps ending at 1200 ms and 3450 ms report 1.2 s and
  // 2.25 s.
  stepBegan_ = now;
}

void StepMeasurements::After(const QString& name, const QJsonObject& fields) {
  const QJsonValue ok = fields.value(QStringLiteral("ok"));
  if (name == QLatin1String("open") || name == QLatin1String("echo-off") ||
      name == QLatin1String("identity") || name == QLatin1String("rate")) {
    Duration(name);
  } else if (name == QLatin1String("sim")) {
    // The SIM counts as 1 or 0 against limits of 1 to 1, and the step's own ok is the verdict.
    Measure(name, QStringLiteral("sim"), ok.toBool() ? 1 : 0, QString(), 1, 1, ok.toBool());
    Duration(name);
  } else if (name == QLatin1String("registration")) {
    if (!operator_.isEmpty()) Measure(name, QStringLiteral("operator"), operator_, QString());
    Duration(name);
  } else if (name == QLatin1String("signal")) {
    if (signal_) {
      // The limits are reported, but passed comes from the step's ok, not from comparing the
      // figure with them.
      Measure(name, QStringLiteral("signal"), *signal_, QStringLiteral("rssi"), kSignalLow,
              kSignalHigh, ok.toBool());
      if (const std::optional<int> dbm = SignalDbm(*signal_))
        Measure(name, QStringLiteral("signal_dbm"), *dbm, QStringLiteral("dBm"));
    }
    Duration(name);
  } else if (name == QLatin1String("upload-start")) {
    uploadBegan_ = clock_.elapsed();
    uploadLength_ = fields.value(QStringLiteral("length")).toInteger();
  } else if (name == QLatin1String("upload-end")) {
    const qint64 took = clock_.elapsed() - uploadBegan_;
    // uploadBegan_ starts at -1, so an upload-end without an upload-start gives no rate, and took
    // > 0 prevents dividing by zero.
    if (uploadBegan_ >= 0 && took > 0) {
      Measure(QStringLiteral("upload"), QStringLiteral("upload_rate"),
              std::round(double(uploadLength_) * 1000.0 / double(took)), QStringLiteral("B/s"));
    }
  } else if (name == QLatin1String("uploaded")) {
    // This duration runs from the previous Duration call, not from upload-start.
    Duration(QStringLiteral("upload"));
  } else if (name == QLatin1String("mms-sent") || name == QLatin1String("mms-failed")) {
    Duration(QStringLiteral("mms"));
  }
}

}  // namespace zel::cli
