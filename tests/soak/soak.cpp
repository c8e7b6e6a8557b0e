// The soak: ROADS roads of one MMS (check, then send) over PORTS simulated
// modules at a time, each road with a fault drawn for it, run in this
// process through the runner's own code (one thread per port, as
// zelmoran-cli runs them).
//
//   zel-soak [ROADS [PORTS [SEED [FAULT...]]]]   defaults: 300 roads, 8 ports, seed from
//                                                the clock, every fault; FAULT names a fault
//                                                to draw from (as printed, "-" for blanks)
//
// Every road must end with the exit code and reason that fit its fault;
// every check asks for the module's identity (--identify), which must come
// out as the module's own or unknown; every road that succeeds must have
// its picture byte-exact in its module;
// after 100 roads the process must be back to its file-descriptor and thread
// counts. Prints one line per failed road and a summary; exit code 0 when
// every road fit, 1 otherwise.

#include "cli/command_line.h"
#include "cli/runner.h"
#include "support/cli_expected.h"
#include "support/cli_rig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

using namespace zel;
namespace printed = zel::test::cli;

namespace {

constexpr const char* kTimeout = "1";  // seconds per awaited reply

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
const char* const kFaultNames[] = {"hang-up",  "silence", "noise",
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

// The step a refused command belongs to, as the runner names it.
QString StepOf(const char* command) {
  static const QList<QPair<const char*, const char*>> kSteps = {{"AT+ESIMS", "sim"},
                                                                {"AT+CSQ", "signal"},
                                                                {"AT^MMSUPSTART", "upload-start"},
                                                                {"AT^MMSSEND", "mms"}};
  for (const auto& [prefix, step] : kSteps) {
    if (qstrcmp(prefix, command) == 0) return QLatin1String(step);
  }
  return {};
}

// Control bytes as \r, \n or \xHH, so a line shows what came.
QByteArray Escaped(const QByteArray& bytes) {
  QByteArray out;
  for (char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (uchar(c) < 0x20 || uchar(c) >= 0x7f) {
      out += "\\x" + QByteArray::number(uchar(c), 16);
    } else {
      out += c;
    }
  }
  return out;
}

int CountEntries(const char* dir) {
  return int(QDir(QString::fromLatin1(dir))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                 .size());
}

// Draws the road's fault, one of `faults`, and the module's switches that play it.
void Draw(Road& road, QRandomGenerator& random, qsizetype pictureSize, const QList<Fault>& faults) {
  road.fault = faults.at(random.bounded(int(faults.size())));
  road.moduleArgs = {"--no-banner"};
  switch (road.fault) {
    case Fault::HangUp: {
      const qint64 at = random.bounded(qint64(pictureSize));
      road.detail = QStringLiteral("at picture byte %1").arg(at);
      road.moduleArgs << "--hangup-after" << QString::number(at);
      break;
    }
    case Fault::Silence: {
      // The MMS send is left out: its outcome is awaited 120 s.
      static const char* const commands[] = {"ATE0", "AT+ESIMS", "AT+COPS", "AT+CSQ",
                                             "AT^MMSUPSTART"};
      const char* command = commands[random.bounded(5)];
      road.detail = QStringLiteral("after %1").arg(QLatin1String(command));
      road.moduleArgs << "--silent-on" << command;
      break;
    }
    case Fault::Noise: {
      // Junk right after the banner that every open brings.
      const int bytes = 1 + int(random.bounded(4000));
      road.detail = QStringLiteral("%1 bytes after the banner").arg(bytes);
      road.moduleArgs = {"--noise", QString::number(bytes), "--banner-delay",
                         QString::number(random.bounded(80))};
      break;
    }
    case Fault::Restart: {
      // The module restarts (banner, echo on, upload lost) at a random picture byte.
      const qint64 at = random.bounded(qint64(pictureSize));
      road.detail = QStringLiteral("at picture byte %1").arg(at);
      road.moduleArgs << "--restart-after" << QString::number(at);
      break;
    }
    case Fault::Error: {
      static const char* const commands[] = {"AT+ESIMS", "AT+CSQ", "AT^MMSUPSTART", "AT^MMSSEND"};
      const char* command = commands[random.bounded(4)];
      road.detail = QStringLiteral("to %1").arg(QLatin1String(command));
      road.moduleArgs << "--error-on" << command;
      road.refusal = StepOf(command) + QStringLiteral(": ERROR");
      break;
    }
    case Fault::StatedError: {
      // A failure the module states with its cause (3GPP TS 27.007's +CME ERROR).
      static const char* const commands[] = {"AT+ESIMS", "AT+CSQ", "AT^MMSUPSTART", "AT^MMSSEND"};
      const char* command = commands[random.bounded(4)];
      const int code = int(random.bounded(1, 800));
      road.detail = QStringLiteral("%1 to %2").arg(code).arg(QLatin1String(command));
      road.moduleArgs << "--cme-error-on"
                      << QStringLiteral("%1:%2").arg(QLatin1String(command)).arg(code);
      road.refusal = StepOf(command) + QStringLiteral(": +CME ERROR: %1").arg(code);
      break;
    }
    case Fault::MmsFail:
      road.moduleArgs << "--mms-result"
                      << "fail";
      break;
    case Fault::NoSim:
      road.moduleArgs << "--no-sim";
      break;
    case Fault::Notices: {
      // Unsolicited codes at moments drawn from the seed: alone, between a
      // command and its answer, inside answers, between MMS SENDING... and
      // its outcome.
      const quint32 seed = random.generate();
      road.detail = QStringLiteral("seed %1").arg(seed);
      road.moduleArgs << "--notices" << QString::number(seed);
      break;
    }
    case Fault::EchoAfterRestart:
      // Echo back on after the first ATE0 of each job; half the modules chat as well.
      road.moduleArgs << "--echo-after-restart";
      if (random.bounded(2)) {
        const quint32 seed = random.generate();
        road.detail = QStringLiteral("with notices, seed %1").arg(seed);
        road.moduleArgs << "--notices" << QString::number(seed);
      }
      break;
  }
}

// Empty when the road ended as its fault says it must; otherwise why not.
QString Judge(const Road& road, const QByteArray& picture) {
  const auto is = [](const Outcome& o, int code, const QString& reason) {
    return o.code == code && o.reason == reason;
  };
  const auto timedOut = [](const Outcome& o) {
    return o.code == 4 && o.reason.startsWith(QLatin1String("no reply within "));
  };
  // Whatever else the module said, its identity is its own or unknown,
  // never a line it said on its own.
  const auto identity = [](const QString& value, const QString& own) {
    return value.isEmpty() || value == own || value == printed::Unknown();
  };
  if (!identity(road.check.serial, printed::ModsimImei()) ||
      !identity(road.check.revision, printed::ModsimRevision())) {
    return QStringLiteral("identity read as serial \"%1\", revision \"%2\"")
        .arg(road.check.serial, road.check.revision);
  }
  const bool checked = is(road.check, 0, printed::SignalNormal());
  const bool delivered = road.sent && is(road.send, 0, printed::MmsSent());
  const bool pictureExact = road.module->Picture() == picture;
  switch (road.fault) {
    case Fault::HangUp:
      if (checked && road.sent && is(road.send, 3, printed::Disconnected())) return {};
      break;
    case Fault::Silence:
      if (road.detail.contains(QLatin1String("AT^MMSUPSTART"))) {
        if (checked && road.sent && timedOut(road.send)) return {};
      } else if (timedOut(road.check) && !road.sent) {
        return {};
      }
      break;
    case Fault::Noise:
      // Junk that lands on the line of an awaited reply spoils that line:
      // the reply is then missed.
      if (checked && delivered && pictureExact) return {};
      if (timedOut(road.check) && !road.sent) return {};
      if (checked && road.sent && timedOut(road.send)) return {};
      break;
    case Fault::Restart:
      // The runner begins the upload again and the module takes it, or the
      // runner names the restart in its failure.
      if (checked && delivered && pictureExact) return {};
      if (checked && road.sent && road.send.code == 3 &&
          road.send.reason.startsWith(QLatin1String("the module restarted during the upload"))) {
        return {};
      }
      break;
    case Fault::Error:
    case Fault::StatedError:
      // Refused: the step ends at once, named, with the module's words.
      if (road.detail.contains(QLatin1String("AT^MMS"))) {
        if (checked && road.sent && is(road.send, 1, road.refusal)) return {};
      } else if (is(road.check, 1, road.refusal) && !road.sent) {
        return {};
      }
      break;
    case Fault::MmsFail:
      if (checked && road.sent && is(road.send, 1, printed::MmsFailed()) && pictureExact) return {};
      break;
    case Fault::NoSim:
      if (is(road.check, 1, printed::SimAbsent()) && !road.sent) return {};
      break;
    case Fault::Notices:
    case Fault::EchoAfterRestart:
      // Set aside as the module says them: the road is a healthy one.
      if (checked && delivered && pictureExact) return {};
      break;
  }
  return QStringLiteral("check ended %1 \"%2\", send %3 \"%4\"%5")
      .arg(road.check.code)
      .arg(road.check.reason)
      .arg(road.sent ? QString::number(road.send.code) : QStringLiteral("not run"))
      .arg(road.send.reason)
      .arg(road.sent && road.send.code == 0 && !pictureExact ? QStringLiteral(", picture differs")
                                                             : QString());
}

// Runs one job on the given roads' modules; fills in each road's outcome.
void RunJob(std::vector<Road*> roads, const QStringList& job, Outcome Road::*outcome) {
  if (roads.empty()) return;
  QStringList args{"zelmoran-cli", "--json", "--timeout", kTimeout};
  for (Road* road : roads) args << "--port" << road->module->Device();
  args << job;
  const cli::CommandLine line = cli::ParseCommandLine(args);
  if (!line.error.isEmpty()) {
    std::fprintf(stderr, "soak: bad job: %s\n", qPrintable(line.error));
    std::exit(2);
  }
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  cli::RunJobOnPorts(line, out, err, false);
  std::rewind(out);
  QByteArray text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, qsizetype(n));
  std::fclose(out);
  std::fclose(err);
  for (const QByteArray& json : text.split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    if (o.value("event").toString() != QLatin1String("result")) continue;
    for (Road* road : roads) {
      if (o.value("port").toString() == road->module->Device()) {
        road->*outcome = {o.value("code").toInt(), o.value("reason").toString(),
                          o.value("serial").toString(), o.value("revision").toString()};
      }
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // The simulated module sits next to this program in the build folder.
  if (qEnvironmentVariableIsEmpty("ZEL_BUILD_DIR"))
    qputenv("ZEL_BUILD_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
  const QStringList args = app.arguments();
  const int roads = args.size() > 1 ? args[1].toInt() : 300;
  const int ports = args.size() > 2 ? args[2].toInt() : 8;
  const quint32 seed =
      args.size() > 3 ? args[3].toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());
  QList<Fault> faults;
  for (const QString& name : args.mid(4)) {
    for (int f = 0; f < kFaults; ++f) {
      const QString faultName = QString::fromLatin1(kFaultNames[f]).replace(' ', '-');
      if (faultName.compare(name, Qt::CaseInsensitive) == 0) {
        faults << Fault(f);
      }
    }
  }
  if (roads < 1 || ports < 1 || ports > 64 || faults.size() != args.mid(4).size()) {
    std::fprintf(stderr, "usage: zel-soak [ROADS [PORTS [SEED [FAULT...]]]]\n");
    return 2;
  }
  if (faults.isEmpty()) {
    for (int f = 0; f < kFaults; ++f) faults << Fault(f);
  }
  std::printf("soak: %d roads over %d ports, seed %u\n", roads, ports, seed);
  std::fflush(stdout);

  QRandomGenerator random(seed);
  QTemporaryDir dir;
  const int fdsAtStart = CountEntries("/proc/self/fd");
  const int threadsAtStart = CountEntries("/proc/self/task");
  int done = 0, failed = 0, succeeded = 0, leakChecks = 0;
  bool leaked = false;
  int faultCounts[kFaults] = {};
  qint64 slowestMs = 0;

  while (done < roads) {
    const int count = std::min(ports, roads - done);
    const qsizetype size = 1 + random.bounded(99999);
    const QByteArray picture = test::PictureBytes(size, random.generate());
    const QString picturePath =
        test::WriteFile(dir, QStringLiteral("picture-%1.jpg").arg(done), picture);
    if (picture.isEmpty() || picturePath.isEmpty()) continue;  // drew the end word: draw again

    std::vector<Road> round(count);
    for (int i = 0; i < count; ++i) {
      Road& road = round[i];
      Draw(road, random, size, faults);
      ++faultCounts[int(road.fault)];
      road.module =
          std::make_unique<test::RecordedModule>(dir, QStringLiteral("road-%1").arg(done + i));
      if (!road.module->Start(road.moduleArgs)) {
        std::fprintf(stderr, "soak: zelmoran-modsim did not start\n");
        return 2;
      }
    }

    QElapsedTimer clock;
    clock.start();
    std::vector<Road*> all, checked;
    for (Road& road : round) all.push_back(&road);
    RunJob(all, {"--identify", "check"}, &Road::check);
    for (Road& road : round) {
      if (road.check.code == 0) checked.push_back(&road);
    }
    RunJob(checked, {"send", picturePath, "--to", "13800138000", "--title", "soak"}, &Road::send);
    for (Road* road : checked) road->sent = true;
    slowestMs = std::max(slowestMs, clock.elapsed());

    for (int i = 0; i < count; ++i) {
      const Road& road = round[i];
      const QString problem = Judge(road, picture);
      if (road.sent && road.send.code == 0) ++succeeded;
      if (problem.isEmpty()) continue;
      ++failed;
      std::printf("road %d (%s %s, picture %lld bytes): %s\n", done + i + 1,
                  kFaultNames[int(road.fault)], qPrintable(road.detail),
                  static_cast<long long>(size), qPrintable(problem));
      // What the module saw, to find the cause: its events, and its input
      // apart from the picture's bytes.
      QByteArray heard = road.module->Received();
      if (const qsizetype at = heard.indexOf(picture.left(64)); at >= 0 && picture.size() >= 64) {
        heard = heard.left(at) + "<picture>" + heard.mid(at + picture.size());
      }
      std::printf("  module events: %s\n  module heard: %s\n",
                  road.module->Sim().Events().join(" | ").constData(),
                  Escaped(heard.left(600)).constData());
    }
    round.clear();  // the modules go
    QFile::remove(picturePath);
    done += count;

    if (leakChecks == 0 && done >= 100) {
      ++leakChecks;
      QCoreApplication::processEvents();
      const int fds = CountEntries("/proc/self/fd");
      const int threads = CountEntries("/proc/self/task");
      std::printf("after %d roads: %d file descriptors (%d at start), %d threads (%d at start)\n",
                  done, fds, fdsAtStart, threads, threadsAtStart);
      leaked = fds != fdsAtStart || threads != threadsAtStart;
    }
    std::fflush(stdout);
  }

  std::printf("faults drawn:");
  for (int f = 0; f < kFaults; ++f) {
    std::printf(" %s %d%s", kFaultNames[f], faultCounts[f], f < kFaults - 1 ? "," : "\n");
  }
  std::printf(
      "soak: %d roads, %d fit their fault, %d did not; %d delivered an MMS; slowest round %lld ms\n",
      done, done - failed, failed, succeeded, static_cast<long long>(slowestMs));
  if (leaked) std::printf("soak: the process did not return to its starting counts\n");
  return failed == 0 && !leaked ? 0 : 1;
}
