// zelmoran-cli --log-dir: one record per port per run, named by the run's
// start and the port, with every command, every byte the module sent, the
// monitor's lines and the result, each line timed and written as the run
// goes; what a SIGINT leaves; and a log that cannot be written (a full disk,
// a folder that cannot be made), which is said and never hides the result.

#include "support/cli_expected.h"
#include "support/cli_rig.h"
#include "support/record_text.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>

using zel::test::CliProcess;
using zel::test::ModsimProcess;
namespace cli = zel::test::cli;
namespace ex = zel::expected;
namespace rec = zel::test::record;

namespace {

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// What the monitor shows of a command and of its answer, and the command.
QList<QByteArray> Asked(const QByteArray& command, const QList<QByteArray>& answer) {
  QList<QByteArray> entries = {"| " + Utf8(cli::Line(ex::PcLabel())), "| " + command,
                               "> " + command + "\\x0D\\x0A",
                               "| " + Utf8(cli::Line(ex::GprsLabel()))};
  for (const QByteArray& line : answer) entries << (line.isEmpty() ? QByteArray("|") : "| " + line);
  return entries;
}

// A healthy module's connection test, as its record has it, less the
// module's bytes and the port's open.
QList<QByteArray> HealthyCheck() {
  return QList<QByteArray>{"! status " + Utf8(cli::Connected())} +
         Asked("ATE0", {"ATE0", "", "OK"}) + QList<QByteArray>{"! status " + Utf8(cli::EchoOff())} +
         Asked("AT+ESIMS?", {"+ESIMS: 1", "", "OK"}) +
         QList<QByteArray>{"| " + Utf8(cli::SimPresent())} +
         Asked("AT+COPS?", {"+COPS: 0,0,\"CHINA MOBILE\"", "", "OK"}) +
         QList<QByteArray>{"| " + Utf8(cli::Registered())} +
         Asked("AT+CSQ", {"+CSQ: 23,99", "", "OK"}) +
         QList<QByteArray>{"| " + Utf8(cli::SignalNormal()), "! close",
                           "! result 0 " + Utf8(cli::SignalNormal())};
}

// The module's bytes of that test, escaped.
const QByteArray kHealthyCheckBytes =
    "ATE0\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A"
    "\\x0D\\x0A+ESIMS: 1\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A"
    "\\x0D\\x0A+COPS: 0,0,\"CHINA MOBILE\"\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A"
    "\\x0D\\x0A+CSQ: 23,99\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A";

// "20261213-091502.114_dev_pts_3.log": the start and the port.
const QRegularExpression kFileName(QStringLiteral(R"(^(\d{8}-\d{6}\.\d{3})_(.+)\.log$)"));

}  // namespace

class E2eCliLogDir : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void aFilePerPortNamedByTheStartAndThePort();
  void linesAreWrittenAsTheRunGoesAndSigintKeepsThem();
  void theReplyThatEndsTheJobIsLoggedBeforeItsResult_data();
  void theReplyThatEndsTheJobIsLoggedBeforeItsResult();
  void anUnwritableLogIsSaidAndNeverHidesTheResult_data();
  void anUnwritableLogIsSaidAndNeverHidesTheResult();
  void anEmptyFolderNameIsBadUsage();

 private:
  QString Folder(const QString& name) { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

void E2eCliLogDir::aFilePerPortNamedByTheStartAndThePort() {
  ModsimProcess module;
  QVERIFY(module.Start({"--no-banner"}));
  const QString missing = QStringLiteral("/dev/zelmoran-no-such-port");
  const QString folder = Folder("names/below");  // made by the runner
  const QDateTime before = QDateTime::currentDateTime();
  CliProcess run;
  QVERIFY(run.Run({"--log-dir", folder, "--port", module.Device(), "--port", missing, "check"}));
  const QDateTime after = QDateTime::currentDateTime();
  QCOMPARE(run.ExitCode(), 3);
  QCOMPARE(run.Err(), QString());

  const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
  QCOMPARE(files.size(), 2);
  QString stamp;
  QStringList ports;
  for (const QString& file : files) {
    const QRegularExpressionMatch name = kFileName.match(file);
    QVERIFY2(name.hasMatch(), qPrintable(file));
    if (stamp.isEmpty()) stamp = name.captured(1);
    QCOMPARE(name.captured(1), stamp);  // one run, one start
    ports << name.captured(2);
  }
  const QString devicePart = module.Device().mid(1).replace('/', '_');  // "/dev/pts/3": "dev_pts_3"
  QCOMPARE(QSet<QString>(ports.begin(), ports.end()),
           (QSet<QString>{devicePart, QStringLiteral("dev_zelmoran-no-such-port")}));
  const QDateTime started = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd-HHmmss.zzz"));
  QVERIFY2(started >= before.addMSecs(-1) && started <= after, qPrintable(stamp));

  const QString prefix = folder + QLatin1Char('/') + stamp + QLatin1Char('_');
  const QList<QByteArray> lines = rec::Lines(prefix + devicePart + ".log");
  QVERIFY(lines.size() > 4);
  QCOMPARE(lines.at(0), ex::record::kFirstLine.toByteArray());
  QCOMPARE(lines.at(1).left(33), "# started " + started.toString(Qt::ISODateWithMs).toLatin1());
  QCOMPARE(lines.at(2), "# port " + Utf8(module.Device()) + ' ' + Utf8(module.Device()));
  // Every entry timed, in order, within the run.
  const QRegularExpression entry(QString::fromLatin1(ex::record::kEntryPattern));
  QTime last = before.time().addMSecs(-1);
  for (const QByteArray& line : lines.mid(3)) {
    QVERIFY2(entry.match(QString::fromUtf8(line)).hasMatch(), line.constData());
    const QTime at = rec::TimeOf(line);
    if (before.date() == after.date()) QVERIFY2(at >= last && at <= after.time(), line.constData());
    last = at;
  }
  QCOMPARE(rec::Untimed(lines, "<"),
           QList<QByteArray>{"! open COM1 " + Utf8(module.Device())} + HealthyCheck());
  QCOMPARE(rec::ModuleText(lines), kHealthyCheckBytes);

  // The port that could not be opened: its result, and nothing else.
  const QList<QByteArray> failed = rec::Lines(prefix + "dev_zelmoran-no-such-port.log");
  QCOMPARE(failed.size(), 4);
  QCOMPARE(failed.at(2), "# port " + Utf8(missing) + ' ' + Utf8(missing));
  QCOMPARE(rec::Untimed(failed),
           (QList<QByteArray>{"! result 3 " + Utf8(cli::OpenFailed()) + ": " +
                              Utf8(ex::open_failure::kNoSuchDeviceByPath.arg(missing))}));
}

// The module never answers the signal query: the runner waits, its record
// already holds the question, and SIGINT ends it with the port closed.
void E2eCliLogDir::linesAreWrittenAsTheRunGoesAndSigintKeepsThem() {
  ModsimProcess module;
  QVERIFY(module.Start({"--no-banner", "--silent-on", "AT+CSQ"}));
  const QString folder = Folder("interrupted");
  CliProcess run;
  run.Start({"--log-dir", folder, "--timeout", "60", "--port", module.Device(), "check"});
  QVERIFY(!module.NextEvent("cmd AT+CSQ").isEmpty());
  QString path;
  QList<QByteArray> before;
  const auto questionWritten = [&] {
    const QStringList files = QDir(folder).entryList(QDir::Files);
    path = files.isEmpty() ? QString() : folder + QLatin1Char('/') + files.first();
    before = rec::Lines(path);
    return !before.isEmpty() && before.last().endsWith("> AT+CSQ\\x0D\\x0A");
  };
  QTRY_VERIFY_WITH_TIMEOUT(questionWritten(), 5000);
  QCOMPARE(run.Process().state(), QProcess::Running);

  ::kill(static_cast<pid_t>(run.Process().processId()), SIGINT);
  QVERIFY(run.Finish(10000));
  QCOMPARE(run.ExitCode(), 130);
  const QList<QByteArray> lines = rec::Lines(path);
  QCOMPARE(lines.mid(0, before.size()), before);
  QCOMPARE(rec::Untimed(lines.mid(before.size())),
           (QList<QByteArray>{"! close", "! result 130 interrupted"}));
}

void E2eCliLogDir::theReplyThatEndsTheJobIsLoggedBeforeItsResult_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QStringList>("job");  // PICTURE stands for a picture file
  QTest::addColumn<QList<QByteArray>>("tail");

  const QByteArray gprs = "| " + Utf8(cli::Line(ex::GprsLabel()));
  const QByteArray uploaded = Utf8(cli::PictureUploaded());
  QTest::newRow("upload, PICTURE UPLOAD OK")
      << QStringList{} << QStringList{"upload", "PICTURE"}
      << QList<QByteArray>{gprs, "| PICTURE UPLOAD OK", "! status " + uploaded, "! close",
                           "! result 0 " + uploaded};
  QTest::newRow("raw command, a bare OK")
      << QStringList{} << QStringList{"at", "AT"}
      << QList<QByteArray>{gprs, "| OK", "! close", "! result 0 OK"};
  QTest::newRow("check, ERROR to the SIM query")
      << QStringList{"--error-on", "AT+ESIMS"} << QStringList{"check"}
      << QList<QByteArray>{gprs, "| ERROR",
                           "| " + Utf8(cli::Line(ex::QueryRefusedPrefix())) + "ERROR", "! close",
                           "! result 1 sim: ERROR"};
}

// The job's result is given once the dialogue has logged the reply that
// ended it: the record holds that reply's lines, then the close and the
// result.
void E2eCliLogDir::theReplyThatEndsTheJobIsLoggedBeforeItsResult() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QStringList, job);
  QFETCH(QList<QByteArray>, tail);
  const QString picture = zel::test::WriteFile(dir_, "ending.jpg", zel::test::PictureBytes(700));
  QVERIFY(!picture.isEmpty());
  job.replaceInStrings(QRegularExpression("^PICTURE$"), picture);
  ModsimProcess module;
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  const QString folder = Folder(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
  CliProcess run;
  QVERIFY(run.Run(QStringList{"--log-dir", folder, "--port", module.Device()} + job));
  const QStringList files = QDir(folder).entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  const QList<QByteArray> lines = rec::Untimed(rec::Lines(folder + '/' + files.first()), "<");
  QVERIFY(lines.size() > tail.size());
  QCOMPARE(lines.mid(lines.size() - tail.size()), tail);
}

void E2eCliLogDir::anUnwritableLogIsSaidAndNeverHidesTheResult_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<bool>("fullDisk");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("result");
  const QString ok = cli::Ok(cli::SignalNormal());
  const QString noSim = cli::Failed(1, cli::SimAbsent());
  // A file-size limit set in the runner's process stands in for a full disk;
  // the runner itself takes the signal that would otherwise end it.
  QTest::newRow("full disk, the run succeeds") << QStringList{} << true << 5 << ok;
  QTest::newRow("full disk, the run fails") << QStringList{"--no-sim"} << true << 1 << noSim;
  QTest::newRow("folder cannot be made, the run succeeds") << QStringList{} << false << 5 << ok;
  QTest::newRow("folder cannot be made, the run fails")
      << QStringList{"--no-sim"} << false << 1 << noSim;
}

void E2eCliLogDir::anUnwritableLogIsSaidAndNeverHidesTheResult() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(bool, fullDisk);
  QFETCH(int, exitCode);
  QFETCH(QString, result);
  constexpr rlim_t kLimit = 512;
  ModsimProcess module;
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',');
  QString folder = Folder(tag);
  if (!fullDisk) {
    // A plain file where a folder of the path should be.
    QVERIFY(!zel::test::WriteFile(dir_, tag, "not a folder").isEmpty());
    folder += QStringLiteral("/logs");
  }
  CliProcess run;
  if (fullDisk) {
    run.Process().setChildProcessModifier([] {
      const rlimit limit{kLimit, kLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  }
  QVERIFY(run.Run({"--log-dir", folder, "--port", module.Device(), "check"}));
  QCOMPARE(run.ExitCode(), exitCode);
  QCOMPARE(run.LinesOf(module.Device()).last(), result);
  if (!fullDisk) {
    QCOMPARE(run.Err(),
             QStringLiteral("zelmoran-cli: cannot create the log folder %1: Not a directory; "
                            "no port's record is kept\n")
                 .arg(folder));
    return;
  }
  const QStringList files = QDir(folder).entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  const QString path = folder + QLatin1Char('/') + files.first();
  QCOMPARE(run.Err(),
           QStringLiteral("zelmoran-cli: cannot write the log %1: File too large; the rest of the "
                          "record of %2 is lost\n")
               .arg(path, module.Device()));
  // What fitted is there, up to the limit.
  QFile file(path);
  QCOMPARE(file.size(), qint64(kLimit));
  QCOMPARE(rec::Lines(path).first(), ex::record::kFirstLine.toByteArray());
}

void E2eCliLogDir::anEmptyFolderNameIsBadUsage() {
  CliProcess run;
  QVERIFY(run.Run({"--log-dir", "", "--port", "/dev/zelmoran-no-such-port", "check"}));
  QCOMPARE(run.ExitCode(), 2);
  QCOMPARE(run.Err(), QStringLiteral("zelmoran-cli: --log-dir takes a folder\n"));
}

QTEST_GUILESS_MAIN(E2eCliLogDir)
#include "e2e_cli_log_dir.moc"
