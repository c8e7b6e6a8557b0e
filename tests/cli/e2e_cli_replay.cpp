// The loop closed for the console runner: a road against the simulated
// module with faults drawn (unsolicited notices, a restart in the middle of
// the upload, a refused send) is kept with --log-dir; zelmoran-modsim
// --replay plays that record's module to the runner again, which must reach
// the same outcome with the same monitor lines, the same printed lines and
// the same module bytes.

#include "support/cli_expected.h"
#include "support/cli_rig.h"
#include "support/picture_files.h"
#include "support/record_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

using zel::test::CliProcess;
using zel::test::ModsimProcess;
namespace cli = zel::test::cli;
namespace ex = zel::expected;
namespace rec = zel::test::record;

class E2eCliReplay : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void replayedRoadEndsAsTheRecordedOne_data();
  void replayedRoadEndsAsTheRecordedOne();

 private:
  // Runs the runner with `args` on `device`, keeping its record in `folder`;
  // the record's path.
  QString RunKept(CliProcess& run, const QString& device, const QString& folder,
                  const QStringList& args) {
    if (!run.Run(QStringList{"--log-dir", folder, "--port", device} + args)) return {};
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.size() == 1 ? folder + QLatin1Char('/') + files.first() : QString();
  }

  QTemporaryDir dir_;
  QString picture_;
};

void E2eCliReplay::initTestCase() {
  QVERIFY(dir_.isValid());
  picture_ = dir_.filePath("picture.jpg");
  QVERIFY(zel::test::WriteFile(picture_, zel::test::PictureWithoutCommands(3000)));
}

void E2eCliReplay::replayedRoadEndsAsTheRecordedOne_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QStringList>("command");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("result");
  QTest::addColumn<QByteArray>("monitorHolds");  // a monitor line that shows the fault was met
  QTest::addColumn<bool>("notices");             // the module said things on its own
  QTest::newRow("connection test")
      << QStringList{} << QStringList{"check"} << 0 << cli::Ok(cli::SignalNormal())
      << cli::SignalNormal().toUtf8() << false;
  QTest::newRow("connection test, no SIM")
      << QStringList{"--no-sim"} << QStringList{"check"} << 1 << cli::Failed(1, cli::SimAbsent())
      << cli::SimAbsent().toUtf8() << false;
  // The notices among the replies follow from the seed and the replies alone.
  QTest::newRow("connection test, notices")
      << QStringList{"--notices", "21"} << QStringList{"check"} << 0 << cli::Ok(cli::SignalNormal())
      << cli::SignalNormal().toUtf8() << true;
  QTest::newRow("send: a restart mid-upload, a refused send")
      << QStringList{"--restart-after", "1000", "--mms-result", "fail", "--mms-delay", "50"}
      << QStringList{"send", "PICTURE", "--to", "13800138000"} << 1
      << cli::Failed(1, cli::MmsFailed()) << ex::kBanner.toByteArray() << false;
  QTest::newRow("send: notices, a restart mid-upload, a refused send")
      << QStringList{"--notices",    "9",    "--restart-after", "1000",
                     "--mms-result", "fail", "--mms-delay",     "50"}
      << QStringList{"send", "PICTURE", "--to", "13800138000"} << 1
      << cli::Failed(1, cli::MmsFailed()) << ex::kBanner.toByteArray() << true;
}

void E2eCliReplay::replayedRoadEndsAsTheRecordedOne() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QStringList, command);
  QFETCH(int, exitCode);
  QFETCH(QString, result);
  QFETCH(QByteArray, monitorHolds);
  QFETCH(bool, notices);
  command.replaceInStrings(QStringLiteral("PICTURE"), picture_);
  const QString tag =
      QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");

  ModsimProcess module;
  QVERIFY(module.Start(moduleArgs << "--no-banner"));
  CliProcess recorded;
  const QString record =
      RunKept(recorded, module.Device(), dir_.filePath(tag + "-recorded"), command);
  QVERIFY(!record.isEmpty());
  QCOMPARE(recorded.ExitCode(), exitCode);
  QCOMPARE(recorded.LinesOf(module.Device()).last(), result);
  const QList<QByteArray> kept = rec::Lines(record);
  QVERIFY(rec::PayloadsOf(kept, '|').contains(monitorHolds));
  if (notices) {
    // Printed as lines of their own, the codes themselves.
    static const QRegularExpression code(
        "^(\\+C(REG|GREG|EREG|IEV|RING|LIP|MTI|MT|BM|DS|USD|TZV): .*|RING|NO CARRIER|\\+EIND: [0-9]+)$");
    const QStringList lines = recorded.LinesOf(module.Device());
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [](const QString& l) { return code.match(l).hasMatch(); }),
             qPrintable(lines.join('\n')));
  }

  ModsimProcess replay;
  QVERIFY(replay.Start({"--replay", record}));
  CliProcess replayed;
  const QString again =
      RunKept(replayed, replay.Device(), dir_.filePath(tag + "-replayed"), command);
  QVERIFY(!again.isEmpty());
  QCOMPARE(replayed.ExitCode(), exitCode);
  QCOMPARE(replayed.LinesOf(replay.Device()), recorded.LinesOf(module.Device()));
  const QList<QByteArray> keptAgain = rec::Lines(again);
  QCOMPARE(rec::PayloadsOf(keptAgain, '|'), rec::PayloadsOf(kept, '|'));
  QCOMPARE(rec::HeardText(keptAgain), rec::HeardText(kept));
  QCOMPARE(rec::PayloadsOf(keptAgain, '>'), rec::PayloadsOf(kept, '>'));

  QVERIFY(!replay.NextEvent("replay-done").isEmpty());
  for (const QByteArray& event : replay.Events())
    QVERIFY2(!event.startsWith("divergence"), event.constData());
  QCOMPARE(replay.Process().readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(E2eCliReplay)
#include "e2e_cli_replay.moc"
