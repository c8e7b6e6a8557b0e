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
#include "soak/soak_roads.h"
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
using namespace zel::soak;

namespace {

constexpr const char* kTimeout = "1";  // seconds per awaited reply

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
