// What the line's records cost.
//
//   zel-bench-records run     64 paced simulated modules, each sent 99999
//                             bytes at 115200 bps: the runner's whole run
//                             without records, with an SQLite store and with
//                             a PostgreSQL server of the bench's own (three
//                             runs each, in turn; the medians), and the
//                             runner's peak resident memory with records.
//                             Goals: records add at most 2 % to the run's
//                             time; the runner stays under 64 MiB.
//   zel-bench-records report  zelmoran-cli report over 100 000 records in
//                             SQLite (60 000 modules, 40 000 of them tested
//                             again): the whole process, as text, as JSON
//                             and with the HTML page. Goal: under 2 s.

#include "bench/figure.h"
#include "records/result_store.h"
#include "support/modsim_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using namespace zel;
using namespace zel::bench;

namespace {

// One child run: wall seconds from before the fork to the reap, peak resident memory in kilobytes
// as Linux reports ru_maxrss, and the exit code, -1 when the child did not exit normally.
struct Timed {
  double wallS = 0;
  long peakRssKb = 0;
  int exitCode = -1;
};

// The program as a child of its own, so that wait4 gives its peak memory;
// its output goes to /dev/null.
Timed RunChild(const QString& program, const QStringList& args) {
  std::vector<QByteArray> argBytes{program.toLocal8Bit()};
  for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  // The pointers are taken only after argBytes is complete, so no later push_back can move the
  // bytes they point into; argBytes outlives the execv.
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  QElapsedTimer clock;
  clock.start();
  const pid_t pid = ::fork();
  if (pid < 0) Figures::Fail("fork failed");
  // In the child: it is killed if the benchmark dies, only stdout is silenced so its errors still
  // show, execv uses the path as given, and 127 reports a failed exec.
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) ::dup2(fileno(null), STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 blocks until this child ends and fills usage with that child's resources alone.
  if (::wait4(pid, &status, 0, &usage) != pid) Figures::Fail("lost the child");
  Timed timed;
  timed.wallS = clock.nsecsElapsed() / 1e9;
  timed.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  timed.peakRssKb = usage.ru_maxrss;
  return timed;
}

// Sorts its own copy and takes the upper middle; with three runs, the second smallest. The vector
// must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// zelmoran-cli is expected beside this benchmark's executable.
QString Cli() { return QCoreApplication::applicationDirPath() + QStringLiteral("/zelmoran-cli"); }

// Runs the scratch-server script with `action` and `folder`, for at most 120 s. An empty result
// means a timeout or a nonzero exit; otherwise stdout, trimmed, which for "start" is the --db URL.
QString Script(const QString& action, const QString& folder) {
  QProcess script;
  script.start(QStringLiteral(ZEL_SOURCE_DIR "/scripts/pg_scratch.sh"), {action, folder});
  if (!script.waitForFinished(120000) || script.exitCode() != 0) return {};
  return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}

int RunOverhead() {
  constexpr int kPorts = 64;
  // Made first because the QTemporaryDir below creates only the last folder of its template.
  QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/pg-scratch"));
  QTemporaryDir dir;
  QByteArray picture(99999, Qt::Uninitialized);
  // A fixed seed, so every run uploads the same 99999 bytes.
  QRandomGenerator random(12);
  for (char& c : picture) c = static_cast<char>(random.bounded(256));
  // A picture whose bytes contain the upload's end word is refused.
  if (picture.contains("AT^MMSUPEND")) Figures::Fail("an unlucky picture");
  const QString picturePath = dir.filePath(QStringLiteral("picture.jpg"));
  QFile file(picturePath);
  if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
    Figures::Fail("cannot write the picture");
  file.close();

  std::vector<std::unique_ptr<test::ModsimProcess>> modules;
  QStringList args{QStringLiteral("--rate"), QStringLiteral("115200")};
  for (int i = 0; i < kPorts; ++i) {
    auto sim = std::make_unique<test::ModsimProcess>();
    // Each simulated module is its own child process, killed with the benchmark; each adds one
    // --port with its device to the runner's arguments.
    sim->Process().setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    if (!sim->Start({QStringLiteral("--no-banner"), QStringLiteral("--paced"),
                     QStringLiteral("--rate"), QStringLiteral("115200")}))
      Figures::Fail("zelmoran-modsim did not start");
    args << QStringLiteral("--port") << sim->Device();
    modules.push_back(std::move(sim));
  }
  // Every run writes the same spool file.
  args << QStringLiteral("--spool") << dir.filePath(QStringLiteral("spool.sqlite"))
       << QStringLiteral("upload") << picturePath;

  // In the build folder: the server's user (nobody, when run as root) must
  // reach it, which a private temporary folder would not let it.
  QTemporaryDir pgDir(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/pg-scratch/bench-XXXXXX"));
  const QString pgFolder = pgDir.path();
  // Empty when no server could be started; every PostgreSQL step below is then skipped.
  const QString pgUrl = Script(QStringLiteral("start"), pgFolder);
  std::vector<double> plain, sqlite, postgresql;
  long peakKb = 0;
  // The variants take turns within each round, so a change in the machine's load spreads over all
  // of them rather than falling on one.
  for (int round = 0; round < 3; ++round) {
    const Timed without = RunChild(Cli(), args);
    // All SQLite runs write the same records.sqlite, so after three rounds it should hold 3 * 64 =
    // 192 records, which the block below checks.
    const Timed withSqlite =
        RunChild(Cli(), QStringList{QStringLiteral("--db"),
                                    QStringLiteral("sqlite:") +
                                        dir.filePath(QStringLiteral("records.sqlite"))} +
                            args);
    if (without.exitCode != 0 || withSqlite.exitCode != 0) Figures::Fail("the runner failed");
    plain.push_back(without.wallS);
    sqlite.push_back(withSqlite.wallS);
    // Peak memory is taken from the runs with records only, never from the plain ones.
    peakKb = std::max(peakKb, withSqlite.peakRssKb);
    if (!pgUrl.isEmpty()) {
      const Timed withPg = RunChild(Cli(), QStringList{QStringLiteral("--db"), pgUrl} + args);
      if (withPg.exitCode != 0) Figures::Fail("the runner failed with PostgreSQL");
      postgresql.push_back(withPg.wallS);
      peakKb = std::max(peakKb, withPg.peakRssKb);
    }
  }
  {
    records::ResultStore store(
        records::DbUrl::Sqlite(dir.filePath(QStringLiteral("records.sqlite"))));
    // An empty string from Open means it opened; the store is closed when the block ends.
    if (!store.Open().isEmpty() || store.Count() != 3 * kPorts)
      Figures::Fail("the SQLite store does not hold every record");
  }

  Figures figures;
  const std::string name = "zelmoran-cli, 99999 B to 64 ports at 115200 bps";
  figures.Report(name + ", whole run without records (median of 3)", Median(plain), "s", 3);
  figures.Report(name + ", whole run with an SQLite store (median of 3)", Median(sqlite), "s", 3);
  // For example, medians of 10.000 s plain and 10.150 s with SQLite give 100 * (1.015 - 1) = 1.50
  // %, met against 2.
  figures.Check(name + ", time the SQLite records add",
                100.0 * (Median(sqlite) / Median(plain) - 1), "%", 2, Goal::AtMost, 2);
  if (!postgresql.empty()) {
    figures.Report(name + ", whole run with a PostgreSQL store (median of 3)", Median(postgresql),
                   "s", 3);
    figures.Check(name + ", time the PostgreSQL records add",
                  100.0 * (Median(postgresql) / Median(plain) - 1), "%", 2, Goal::AtMost, 2);
  } else {
    // A zero figure with no goal keeps the gap visible without changing the exit code.
    figures.Report(name + ", PostgreSQL not measured (no server could be started)", 0, "", 0);
  }
  // Kilobytes to MiB: exactly 65536 kB gives 64.0 MiB, still met, as the goal is at most.
  figures.Check(name + ", runner's peak resident memory with records", peakKb / 1024.0, "MiB", 1,
                Goal::AtMost, 64);
  // Called even when the start gave no URL.
  Script(QStringLiteral("stop"), pgFolder);
  return figures.ExitCode();
}

// 100 000 records: 60 000 modules, 40 000 of them tested again; 8 stations
// of 64 ports; a signal figure each, and six steps.
void FillHistory(const QString& path) {
  // Everything goes into one transaction, with three prepared statements reused for every row;
  // values are bound in the order of their placeholders.
  records::ResultStore store(records::DbUrl::Sqlite(path));
  if (!store.Open().isEmpty()) Figures::Fail("cannot make the store");
  QSqlDatabase db = store.Database();
  QSqlQuery query(db);
  query.exec(QStringLiteral("BEGIN"));
  QSqlQuery record(db), step(db), measurement(db);
  record.prepare(QStringLiteral(
      "INSERT INTO unit_record (uid, run_uid, station, operator_name, test, port, port_index, "
      "serial, revision, round, started_at, duration_ms, outcome, failure_code, reason, exit_code) "
      "VALUES (?, 'bench', ?, 'op', 'check', ?, ?, ?, 'R1', 1, ?, 900, ?, ?, NULL, ?)"));
  step.prepare(
      QStringLiteral("INSERT INTO step_result (record_uid, seq, name, outcome, "
                     "duration_ms, message) VALUES (?, ?, ?, 'pass', 150, NULL)"));
  measurement.prepare(QStringLiteral(
      "INSERT INTO measurement (record_uid, seq, step, name, value_number, value_text, unit, low, "
      "high, passed) VALUES (?, 0, 'signal', 'signal', ?, NULL, 'rssi', 7, 29, ?)"));
  static const char* const kSteps[] = {"open", "echo-off",     "identity",
                                       "sim",  "registration", "signal"};
  static const char* const kCodes[] = {"signal-low", "not-registered", "sim-missing", "timeout",
                                       "port-lost"};
  QRandomGenerator random(2026);
  const QDateTime start(QDate(2026, 12, 1), QTime(6, 0), Qt::UTC);
  // The first 60000 records each get a module of their own; the other 40000 pick one of those at
  // random, which makes them repeat tests.
  for (int i = 0; i < 100000; ++i) {
    const QString uid = QStringLiteral("bench-%1").arg(i);
    const int module = i < 60000 ? i : int(random.bounded(60000));
    // Signal 4 to 31; a record passes only with at least 7 and then 92 times in 100.
    const int signal = int(random.bounded(4, 32));
    const bool passed = signal >= 7 && random.bounded(100) < 92;
    const int station = i % 8;
    record.addBindValue(uid);
    record.addBindValue(QStringLiteral("station-%1").arg(station));
    record.addBindValue(QStringLiteral("/dev/ttyUSB%1").arg(i % 64));
    record.addBindValue(i % 64);
    // "8612345" followed by the module number padded to eight digits: module 42 gives
    // 861234500000042.
    record.addBindValue(QStringLiteral("8612345%1").arg(module, 8, 10, QLatin1Char('0')));
    // Six seconds apart, so the 100000 records span 600000 s from the start.
    record.addBindValue(records::UnitRecord::StoredTime(start.addSecs(i * 6)));
    record.addBindValue(passed ? QStringLiteral("pass") : QStringLiteral("fail"));
    // A passing record gets a null failure code; a failing one takes one of the five codes by i %
    // 5.
    record.addBindValue(passed ? QVariant(QMetaType::fromType<QString>())
                               : QVariant(QString::fromLatin1(kCodes[i % 5])));
    record.addBindValue(passed ? 0 : 1);
    if (!record.exec()) Figures::Fail("cannot fill the store");
    for (int s = 0; s < 6; ++s) {
      step.addBindValue(uid);
      step.addBindValue(s);
      step.addBindValue(QString::fromLatin1(kSteps[s]));
      if (!step.exec()) Figures::Fail("cannot fill the store");
    }
    measurement.addBindValue(uid);
    measurement.addBindValue(double(signal));
    // The measurement passes on the signal alone, so a record with a passing signal can still
    // fail.
    measurement.addBindValue(signal >= 7 ? 1 : 0);
    if (!measurement.exec()) Figures::Fail("cannot fill the store");
  }
  query.exec(QStringLiteral("COMMIT"));
}

// Three processes read the same filled file: text, JSON, and the HTML page written into the
// temporary folder.
int RunReport() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  FillHistory(path);
  const QString db = QStringLiteral("sqlite:") + path;
  Figures figures;
  const std::string name = "zelmoran-cli report over 100000 records (SQLite)";
  const Timed text = RunChild(Cli(), {QStringLiteral("report"), QStringLiteral("--db"), db});
  const Timed json = RunChild(Cli(), {QStringLiteral("report"), QStringLiteral("--db"), db,
                                      QStringLiteral("--json")});
  const Timed html =
      RunChild(Cli(), {QStringLiteral("report"), QStringLiteral("--db"), db,
                       QStringLiteral("--html"), dir.filePath(QStringLiteral("r.html"))});
  if (text.exitCode != 0 || json.exitCode != 0 || html.exitCode != 0)
    Figures::Fail("the report failed");
  figures.Check(name + ", as text, the whole process", text.wallS, "s", 3, Goal::AtMost, 2);
  figures.Check(name + ", as JSON, the whole process", json.wallS, "s", 3, Goal::AtMost, 2);
  figures.Check(name + ", with the HTML page, the whole process", html.wallS, "s", 3, Goal::AtMost,
                2);
  // Only the HTML run's memory is reported.
  figures.Report(name + ", peak resident memory", html.peakRssKb / 1024.0, "MiB", 1);
  return figures.ExitCode();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // Defaults ZEL_BUILD_DIR to this executable's folder; a value already in the environment is
  // kept.
  if (qEnvironmentVariableIsEmpty("ZEL_BUILD_DIR"))
    qputenv("ZEL_BUILD_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (mode == "run") return RunOverhead();
  if (mode == "report") return RunReport();
  // Fail does not return, so main needs no return after it.
  Figures::Fail("usage: zel-bench-records run|report");
}
