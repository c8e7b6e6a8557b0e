#pragma once
// The soak's roads: the faults a road can draw, the module's switches that
// play each, and the judgement whether a road ended as its fault says.

#include "support/cli_rig.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <iterator>
#include <memory>

namespace zel::soak {

enum class Fault {
  HangUp,
  Silence,
  Noise,
  Restart,
  Error,
  MmsFail,
  NoSim,
  Notices,
  EchoAfterRestart,
  StatedError
};
inline constexpr const char* kFaultNames[] = {"hang-up",  "silence", "noise",
                                              "restart",  "ERROR",   "MMS SEND FAIL",
                                              "no SIM",   "notices", "echo after restart",
                                              "CME ERROR"};
constexpr int kFaults = int(std::size(kFaultNames));

struct Outcome {
  int code = -1;
  QString reason;
  QString serial, revision;  // the check asks for the module's identity
};

struct Road {
  Fault fault = Fault::Noise;
  QString detail;
  QStringList moduleArgs;
  std::unique_ptr<test::RecordedModule> module;
  Outcome check, send;
  bool sent = false;
  QString refusal;  // ERROR, CME ERROR: the step and the module's words the runner names
};

// Draws the road's fault, one of `faults`, and the module's switches that play it.
void Draw(Road& road, QRandomGenerator& random, qsizetype pictureSize, const QList<Fault>& faults);

// Empty when the road ended as its fault says it must; otherwise why not.
QString Judge(const Road& road, const QByteArray& picture);

}  // namespace zel::soak
