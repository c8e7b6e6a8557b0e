// zelmoran-cli uploading 99999 bytes to N simulated modules at once (up to
// 64), each reading no faster than 115200 bps allows.
//
//   zel-bench-cli N
//
// Prints, per port, the time from the upload-start command to PICTURE UPLOAD
// OK against the line's own limit (99999 x 10 bits / 115200 + the 150 ms
// pause), the worst ratio, the runner's CPU time as a share of one core over
// its whole run, and its peak resident memory. Goals at 8 ports and at 64 (a
// 4x16-port hub): worst ratio <= 1.03, CPU < 10 %; at 64 also < 64 MiB
// resident. Other counts print the same figures beside those goals. The
// simulated modules' own CPU time is printed too: on a small machine they,
// not the runner, are what 64 ports cost. Every module must hold exactly the
// picture sent, or nothing is measured.

#include "bench/figure.h"
#include "support/modsim_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

using namespace zel;
using namespace zel::bench;

namespace {

constexpr int kPictureSize = 99999;
constexpr int kRate = 115200;
constexpr double kPauseS = 0.150;

QByteArray MakePicture() {
  QByteArray picture(kPictureSize, Qt::Uninitialized);
  QRandomGenerator random(12);
  for (char& c : picture) c = static_cast<char>(random.bounded(256));
  return picture;
}

struct RunnerRun {
  std::vector<QByteArray> lines;
  std::vector<qint64> at;  // ns since the start, per line
  int exitCode = -1;
  double wallS = 0;
  double cpuS = 0;
  long peakRssKb = 0;
};

// Runs the runner as a child of its own, so that wait4 gives its CPU time
// and peak memory; stamps each line of its output as it arrives.
RunnerRun Run(const QString& program, const QStringList& args) {
  int out[2];
  if (::pipe(out) != 0) Figures::Fail("no pipe");
  std::vector<QByteArray> argBytes{program.toLocal8Bit()};
  for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  argv.push_back(nullptr);

  QElapsedTimer clock;
  clock.start();
  const pid_t pid = ::fork();
  if (pid < 0) Figures::Fail("fork failed");
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  RunnerRun run;
  QByteArray partial;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    const qint64 now = clock.nsecsElapsed();
    partial.append(buffer, n);
    qsizetype nl;
    while ((nl = partial.indexOf('\n')) >= 0) {
      run.lines.push_back(partial.left(nl));
      run.at.push_back(now);
      partial.remove(0, nl + 1);
    }
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) Figures::Fail("lost the runner");
  run.wallS = clock.nsecsElapsed() / 1e9;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuS = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
             usage.ru_stime.tv_usec / 1e6;
  run.peakRssKb = usage.ru_maxrss;
  return run;
}

// User and system time of the running modules so far (/proc/PID/stat).
double ModulesCpuSeconds(const std::vector<std::unique_ptr<test::ModsimProcess>>& modules) {
  const double ticks = double(::sysconf(_SC_CLK_TCK));
  double seconds = 0;
  for (const auto& module : modules) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(module->Process().processId()));
    if (!stat.open(QIODevice::ReadOnly)) Figures::Fail("cannot read a module's CPU time");
    // After the command's name in parentheses: state is field 3, utime 14, stime 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) Figures::Fail("cannot read a module's CPU time");
    seconds += (fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
  }
  return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // The simulated module sits next to this program in the build folder.
  if (qEnvironmentVariableIsEmpty("ZEL_BUILD_DIR"))
    qputenv("ZEL_BUILD_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
  const int ports = argc > 1 ? QByteArray(argv[1]).toInt() : 8;
  if (ports < 1 || ports > 64) Figures::Fail("usage: zel-bench-cli N (1 to 64 ports)");
  const bool withGoals = ports == 8 || ports == 64;
  const bool withMemoryGoal = ports == 64;
  constexpr double kMaxResidentMiB = 64;

  QTemporaryDir dir;
  const QByteArray picture = MakePicture();
  const QString picturePath = dir.filePath(QStringLiteral("picture.jpg"));
  {
    QFile file(picturePath);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(picture) != kPictureSize) {
      Figures::Fail("cannot write the picture");
    }
  }

  std::vector<std::unique_ptr<test::ModsimProcess>> modules;
  QStringList args{QStringLiteral("--json"), QStringLiteral("--rate"), QString::number(kRate)};
  for (int i = 0; i < ports; ++i) {
    auto sim = std::make_unique<test::ModsimProcess>();
    sim->Process().setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    if (!sim->Start({QStringLiteral("--no-banner"), QStringLiteral("--paced"),
                     QStringLiteral("--rate"), QString::number(kRate),
                     QStringLiteral("--picture-out"),
                     dir.filePath(QStringLiteral("received-%1").arg(i))})) {
      Figures::Fail("zelmoran-modsim did not start");
    }
    args << QStringLiteral("--port") << sim->Device();
    modules.push_back(std::move(sim));
  }
  args << QStringLiteral("upload") << picturePath;

  const QString runner = QCoreApplication::applicationDirPath() + QStringLiteral("/zelmoran-cli");
  // The modules' CPU time while the runner ran, read from /proc while they live.
  const double modulesCpuBefore = ModulesCpuSeconds(modules);
  const RunnerRun run = Run(runner, args);
  if (run.exitCode != 0)
    Figures::Fail("the runner failed: exit code " + std::to_string(run.exitCode));
  const double modulesCpu = ModulesCpuSeconds(modules) - modulesCpuBefore;

  // Each port's upload-start and PICTURE UPLOAD OK, by the port's device.
  std::vector<qint64> started(ports, -1), confirmed(ports, -1);
  for (size_t i = 0; i < run.lines.size(); ++i) {
    const QJsonObject line = QJsonDocument::fromJson(run.lines[i]).object();
    const QString event = line.value(QStringLiteral("event")).toString();
    for (int p = 0; p < ports; ++p) {
      if (line.value(QStringLiteral("port")).toString() != modules[p]->Device()) continue;
      if (event == QLatin1String("upload-start")) started[p] = run.at[i];
      if (event == QLatin1String("uploaded")) confirmed[p] = run.at[i];
    }
  }
  for (int p = 0; p < ports; ++p) {
    QFile received(dir.filePath(QStringLiteral("received-%1").arg(p)));
    if (!received.open(QIODevice::ReadOnly) || received.readAll() != picture) {
      Figures::Fail("module " + std::to_string(p + 1) + " holds other bytes than the picture");
    }
    if (started[p] < 0 || confirmed[p] < 0) Figures::Fail("a port's upload went unreported");
  }

  Figures figures;
  const std::string name =
      "zelmoran-cli, 99999 B to " + std::to_string(ports) + " ports at 115200 bps";
  const double limit = double(kPictureSize) * 10.0 / kRate + kPauseS;
  figures.Report(name + ", line limit per port (bytes x 10 / rate + 150 ms)", limit, "s", 3);
  double worst = 0;
  for (int p = 0; p < ports; ++p) {
    const double seconds = (confirmed[p] - started[p]) / 1e9;
    worst = std::max(worst, seconds / limit);
    figures.Report(name + ", port " + std::to_string(p + 1) + ", upload start to PICTURE UPLOAD OK",
                   seconds, "s", 3);
  }
  const double cpuShare = 100.0 * run.cpuS / run.wallS;
  const double residentMiB = run.peakRssKb / 1024.0;
  if (withGoals) {
    figures.Check(name + ", worst port's ratio to the line limit", worst, "", 3, Goal::AtMost,
                  1.03);
    figures.Check(name + ", runner's CPU time as a share of one core", cpuShare, "%", 1,
                  Goal::AtMost, 10);
  } else {
    figures.Report(name + ", worst port's ratio to the line limit (8- and 64-port goal <= 1.03)",
                   worst, "", 3);
    figures.Report(name + ", runner's CPU time as a share of one core (8- and 64-port goal < 10 %)",
                   cpuShare, "%", 1);
  }
  figures.Report(name + ", runner's whole run", run.wallS, "s", 3);
  if (withMemoryGoal) {
    figures.Check(name + ", runner's peak resident memory", residentMiB, "MiB", 1, Goal::AtMost,
                  kMaxResidentMiB);
  } else {
    figures.Report(name + ", runner's peak resident memory (64-port goal < 64 MiB)", residentMiB,
                   "MiB", 1);
  }
  figures.Report(name + ", the simulated modules' CPU time as a share of one core",
                 100.0 * modulesCpu / run.wallS, "%", 1);
  return figures.ExitCode();
}
