// The loop closed for the window: an operator's road (connection test,
// upload, send) against the simulated module with faults drawn (unsolicited
// notices, a restart in the middle of the upload, a refused send), saved
// from the monitor's menu with times shown; zelmoran-modsim --replay plays
// that log's module to a new window, and the same clicks reach the same
// status with the same monitor lines and the same module bytes.

#include "support/app_rig.h"
#include "support/expected.h"
#include "support/gui_support.h"
#include "support/picture_files.h"
#include "support/record_text.h"
#include "ui/monitor_box.h"
#include "ui/recipients_box.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using zel::ActionButton;
using zel::test::AppRig;
namespace ex = zel::expected;
namespace rec = zel::test::record;

class E2eReplayTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void replayedRoadEndsAsTheRecordedOne_data();
  void replayedRoadEndsAsTheRecordedOne();

 private:
  // The operator's road, times shown from the start.
  void DriveRoad(AppRig& rig, const QString& picture);
  // Saves the log through the monitor's menu and the file dialog.
  bool SaveLog(AppRig& rig, const QString& path);
  QAction* Action(AppRig& rig, const char* name) {
    return rig.Window().Monitor()->ContextMenu()->findChild<QAction*>(QLatin1String(name));
  }
  QTemporaryDir dir_;
};

void E2eReplayTest::DriveRoad(AppRig& rig, const QString& picture) {
  Action(rig, "monitorTimes")->trigger();
  QVERIFY(rig.OpenAndConfirmEchoOff());
  QVERIFY(rig.Click(ActionButton::Test));
  // A module that says things on its own may have the last word: the
  // waits look for what they need anywhere in the monitor.
  QVERIFY(rig.WaitUntil([&] { return rig.Monitor().contains(ex::VerdictSignalNormal()); }));

  // The module restarts after 1000 picture bytes: the upload is cut, the
  // tool turns echo off again.
  rig.Upload(picture);
  // (With times shown, the time stands before the label.)
  const QByteArray echoOffAgain = ex::GprsLabelBreak().mid(2) + ex::kEchoOffConfirmed.toByteArray();
  QVERIFY2(rig.WaitUntil([&] { return rig.Monitor().count(echoOffAgain) == 2; }, 10000),
           rig.Monitor().right(200).constData());
  QCOMPARE(rig.Status(), ex::StatusUploadCutByRestart());
  QVERIFY(rig.WaitUntil([&] { return rig.Button(ActionButton::Upload)->isEnabled(); }));

  rig.Upload(picture);
  QVERIFY(rig.WaitUntil([&] { return rig.Status() == ex::StatusPictureUploaded(); }, 10000));
  QTest::keyClicks(rig.Window().Recipients(), QStringLiteral("13800138000"));
  QVERIFY(rig.Click(ActionButton::Send));
  QVERIFY(rig.WaitUntil([&] { return rig.Status() == ex::StatusMmsFailed(); }, 10000));
  QVERIFY(rig.ClosePort());
}

bool E2eReplayTest::SaveLog(AppRig& rig, const QString& path) {
  bool typed = false;
  QTimer driver;
  connect(&driver, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !zel::test::TypeFileName(dialog, path)) return;
    typed = true;
    static_cast<QDialog*>(dialog)->accept();
  });
  driver.start(20);
  Action(rig, "monitorSave")->trigger();
  return typed && QFile::exists(path);
}

void E2eReplayTest::replayedRoadEndsAsTheRecordedOne_data() {
  QTest::addColumn<QStringList>("faults");
  QTest::newRow("a restart mid-upload, a refused send")
      << QStringList{"--restart-after", "1000", "--mms-result", "fail", "--mms-delay", "50"};
  QTest::newRow("notices, a restart mid-upload, a refused send")
      << QStringList{"--notices",    "9",    "--restart-after", "1000",
                     "--mms-result", "fail", "--mms-delay",     "50"};
}

void E2eReplayTest::replayedRoadEndsAsTheRecordedOne() {
  QFETCH(QStringList, faults);
  const QByteArray bytes = zel::test::PictureWithoutCommands(3000);
  const QString picture = dir_.filePath("picture.jpg");
  QVERIFY(zel::test::WriteFile(picture, bytes));
  const QString tag =
      QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
  const QString recordedLog = dir_.filePath(tag + "-recorded.txt");
  const QString replayedLog = dir_.filePath(tag + "-replayed.txt");

  QByteArray monitor;
  {
    AppRig rig;
    QVERIFY(rig.Start(QStringList{"--no-banner"} + faults));
    DriveRoad(rig, picture);
    if (QTest::currentTestFailed()) return;
    QVERIFY(SaveLog(rig, recordedLog));
    QCOMPARE(rig.PictureKept(), bytes);
    monitor = rig.Monitor();
  }
  const QList<QByteArray> kept = rec::Lines(recordedLog);
  QCOMPARE(kept.value(0), ex::record::kFirstLine.toByteArray());
  QVERIFY(rec::PayloadsOf(kept, '|').contains(ex::kBanner.toByteArray()));
  if (faults.contains("--notices")) {
    // The codes stand in the monitor as lines of their own.
    static const QRegularExpression code(
        "^(\\+C(REG|GREG|EREG|IEV|RING|LIP|MTI|MT|BM|DS|USD|TZV): .*|RING|NO CARRIER|\\+EIND: [0-9]+)$");
    const QList<QByteArray> lines = rec::PayloadsOf(kept, '|');
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) {
      return code.match(QString::fromUtf8(l)).hasMatch();
    }));
  }
  QVERIFY(rec::PayloadsOf(kept, '|').contains(ex::kMmsSendFail.toByteArray().trimmed()));

  AppRig rig;
  QVERIFY(rig.Start({"--replay", recordedLog}));
  DriveRoad(rig, picture);
  if (QTest::currentTestFailed()) return;
  QVERIFY(SaveLog(rig, replayedLog));
  QVERIFY(rig.Sim().Events().contains("replay-done"));
  for (const QByteArray& event : rig.Sim().Events())
    QVERIFY2(!event.startsWith("divergence"), event.constData());

  const QList<QByteArray> keptAgain = rec::Lines(replayedLog);
  QCOMPARE(rec::PayloadsOf(keptAgain, '|'), rec::PayloadsOf(kept, '|'));
  QCOMPARE(rec::HeardText(keptAgain), rec::HeardText(kept));
  QCOMPARE(rec::PayloadsOf(keptAgain, '>'), rec::PayloadsOf(kept, '>'));
  // The screen differs only in its times.
  static const QRegularExpression time(QStringLiteral(R"(\d\d:\d\d:\d\d\.\d\d\d )"));
  QCOMPARE(ex::Shown(rig.Monitor()).remove(time), ex::Shown(monitor).remove(time));
}

QTEST_MAIN(E2eReplayTest)
#include "test_e2e_replay.moc"
