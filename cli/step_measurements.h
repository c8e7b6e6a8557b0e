#pragma once
// What each step of a port's job measured, as events of their own:
//
//   {"event": "measurement", "step": ..., "name": ..., "value": ..., "unit": ...,
//    "low": ..., "high": ..., "passed": ...}
//
// low, high and passed where the step has limits (the connection test's own
// judgement gives passed). The figures come from the answers the dialogue
// matched (the signal's +CSQ, the operator's +COPS) and from the job's own
// step events with their times: the signal in rssi with its dBm beside it,
// the SIM as 1 or 0, the operator's name, the upload's rate, and each step's
// duration. Lives on the port's thread, beside the job that feeds it.

#include "cli/port_event.h"
#include "link/dialogue_events.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zel::cli {

class StepMeasurements {
 public:
  // The limits of the signal figure the connection test judges normal.
  static constexpr int kSignalLow = 7;
  static constexpr int kSignalHigh = 29;

  StepMeasurements(int port, EventSink sink);

  // An answer the dialogue matched; the ones that hold a figure are kept
  // for the step event that judges them.
  void Heard(ModuleReply reply, const QByteArray& text);
  // After the job reported `name`: the measurements it stands for.
  void After(const QString& name, const QJsonObject& fields);

  // "+CSQ: 21,99" gives 21; nullopt without a figure.
  static std::optional<int> SignalFigure(const QByteArray& answer);
  // The CSQ figure in dBm (27.007: 0 is -113 dBm or less, 31 is -51 or
  // more, each step 2 dB); nullopt for 99, not known.
  static std::optional<int> SignalDbm(int figure);
  // '+COPS: 0,0,"CHINA MOBILE"' gives CHINA MOBILE; empty without a name.
  static QString OperatorName(const QByteArray& answer);

 private:
  void Measure(const QString& step, const QString& name, const QJsonValue& value,
               const QString& unit, std::optional<double> low = std::nullopt,
               std::optional<double> high = std::nullopt,
               std::optional<bool> passed = std::nullopt);
  void Duration(const QString& step);

  const int port_;
  const EventSink sink_;
  QElapsedTimer clock_;
  qint64 stepBegan_ = 0;  // when the step under way began, on clock_
  std::optional<int> signal_;
  QString operator_;
  qint64 uploadBegan_ = -1;
  qint64 uploadLength_ = 0;
};

}  // namespace zel::cli
