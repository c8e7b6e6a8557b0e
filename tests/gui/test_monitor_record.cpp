// The window's conversation record: saved in place of the shown text while
// times are shown, with every entry since the window started or since 清空,
// whatever the switch said when the entry came; the help text is no part of
// it, and the monitor on screen stays as it is.

#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/main_window.h"
#include "ui/monitor_box.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using zel::ui::MonitorBox;
namespace ex = zel::expected;

// The fixture. init() builds a fresh window for each slot and cleanup() destroys it, so no record,
// clock or times switch carries over from one slot to the next. dir_ and saves_ belong to the test
// object and live for the whole run.
class MonitorRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { window_.reset(); }
  void savedWithTimesTheRecordHasEveryEntrySinceTheStart();
  void clearStartsTheRecordAgain();
  void theScreenIsAsWithoutARecord();

 private:
  // Valid only between init() and cleanup(); outside them window_ holds no window.
  MonitorBox* Monitor() { return window_->Monitor(); }
  // Finds the context menu's action by object name. findChild gives null when no action has that
  // name, so the name must match one the menu defines.
  QAction* Action(const char* name) {
    return Monitor()->ContextMenu()->findChild<QAction*>(QLatin1String(name));
  }
  // Saves through the menu; the file's lines.
  QList<QByteArray> Save() {
    // Each save writes a file of its own (saved-1.txt, saved-2.txt, …), so a second Save() in one
    // slot never reads back the lines of the first.
    const QString path = dir_.filePath(QStringLiteral("saved-%1.txt").arg(++saves_));
    // Stands in for the file chooser, so no dialog opens and the save goes to path as if it had
    // been picked.
    Monitor()->SetSaveFileChooser([&](QWidget*) { return path; });
    // A message box during the save means it failed. Its text is returned as the only line, so the
    // caller's comparison fails and shows it.
    zel::test::ModalDismisser dismisser;
    Action("monitorSave")->trigger();
    if (!dismisser.texts.isEmpty()) return {dismisser.texts.first().toUtf8()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    // The file must end with a line end. After chop and split there is one element per line and no
    // empty last one, e.g. "a\nb\n" gives "a\nb" and then {"a", "b"}.
    if (!text.endsWith('\n')) return {"no line end at the end"};
    text.chop(1);
    return text.split('\n');
  }
  // The dialogue's and the shell's share of a short conversation.
  void Converse() {
    // The order of these calls is the order the record lists them in: open, status, shown command,
    // written command, two received pieces, shown reply, verdict, unrecognised bytes.
    window_->Recorder().PortOpened(QStringLiteral("COM1"), QStringLiteral("/dev/pts/7"));
    window_->SetStatusCaption(ex::StatusConnected());
    window_->AppendToMonitor(zel::MonitorEntry::Command,
                             ex::PcLabel() + ex::kSignalQuery.toByteArray());
    window_->Recorder().CommandWritten(ex::kSignalQuery.toByteArray());
    // The module's bytes come in two pieces. The record keeps them as two "<" entries and does not
    // join them.
    window_->Recorder().ModuleSent("\r\n+CSQ: 23,99\r\n\r\nOK");
    window_->Recorder().ModuleSent("\r\n");
    window_->AppendToMonitor(zel::MonitorEntry::Reply,
                             ex::GprsLabel() + "\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
    window_->AppendToMonitor(zel::MonitorEntry::Verdict, ex::VerdictSignalNormal());
    window_->ShowUnrecognisedBytes(ex::monitor::kUnknownReply);
  }

  // Held by pointer so cleanup() can destroy the window and init() can build a new one for each
  // slot.
  std::unique_ptr<zel::ui::MainWindow> window_;
  QTemporaryDir dir_;
  int saves_ = 0;
};

void MonitorRecordTest::init() {
  window_ = std::make_unique<zel::ui::MainWindow>();
  // The fixed clock stamps every entry 08:15:30.042. It is set only after the window exists.
  Monitor()->SetClock([] { return QTime(8, 15, 30, 42); });
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MonitorRecordTest::savedWithTimesTheRecordHasEveryEntrySinceTheStart() {
  Converse();  // times still off: the record keeps it all the same
  // Times are switched on only after the conversation, yet the save writes every earlier entry
  // with its time.
  Action("monitorTimes")->trigger();
  // Help is shown but adds no line to the record.
  window_->ShowHelp();
  // Gives the last entry, "! close".
  window_->Recorder().PortClosed();
  const QList<QByteArray> lines = Save();
  QCOMPARE(lines.at(0), ex::record::kFirstLine.toByteArray());
  // The window started before the test set the clock.
  QVERIFY2(QRegularExpression(
               QStringLiteral(R"(^# started \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"))
               .match(QString::fromUtf8(lines.at(1)))
               .hasMatch(),
           lines.at(1).constData());
  // Each line is the time, a mark ('!' event, '|' shown text, '>' written, '<' received) and the
  // text. Control bytes appear as \xHH, so CR LF is \x0D\x0A. Shown text gives one line per text
  // line, and an empty one is a bare "|".
  QCOMPARE(lines.mid(2), (QList<QByteArray>{
                             "08:15:30.042 ! open COM1 /dev/pts/7",
                             "08:15:30.042 ! status 设备已连接.",
                             "08:15:30.042 | PC：",
                             "08:15:30.042 | AT+CSQ",
                             "08:15:30.042 > AT+CSQ\\x0D\\x0A",
                             "08:15:30.042 < \\x0D\\x0A+CSQ: 23,99\\x0D\\x0A\\x0D\\x0AOK",
                             "08:15:30.042 < \\x0D\\x0A",
                             "08:15:30.042 | GPRS：",
                             "08:15:30.042 | +CSQ: 23,99",
                             "08:15:30.042 |",
                             "08:15:30.042 | OK",
                             "08:15:30.042 | 信号强度正常",
                             "08:15:30.042 | 未识别的数据：\\x0D\\x0A+CME ERROR: 10\\x0D\\x0A",
                             "08:15:30.042 ! close",
                         }));
  // 2 header lines plus 14 entries make 16, so nothing follows the close line.
  QCOMPARE(lines.size(), 16);
}

void MonitorRecordTest::clearStartsTheRecordAgain() {
  Converse();
  // Clearing starts a new record. Its "# started" line takes the clock's time at the clear, still
  // 08:15:30.042 here, and the date comes from the real date.
  window_->ClearButton()->click();
  // A new clock marks the entries made after the clear: 08:16:00.007.
  Monitor()->SetClock([] { return QTime(8, 16, 0, 7); });
  window_->AppendToMonitor(zel::MonitorEntry::Command, ex::PcLabel() + ex::kEchoOff.toByteArray());
  Action("monitorTimes")->trigger();
  const QList<QByteArray> lines = Save();
  // Header, started line and the one command entry's two lines; nothing from before the clear.
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines.at(0), ex::record::kFirstLine.toByteArray());
  QVERIFY2(lines.at(1).startsWith("# started " +
                                  QDate::currentDate().toString(Qt::ISODate).toLatin1() +
                                  "T08:15:30.042"),
           lines.at(1).constData());
  QCOMPARE(lines.mid(2), (QList<QByteArray>{"08:16:00.007 | PC：", "08:16:00.007 | ATE0"}));
  // Times off again: the shown text, as it always was.
  Action("monitorTimes")->trigger();
  // With times off the save writes the shown text. That text begins each entry with a line end, so
  // the first element is empty.
  QCOMPARE(Save(), (QList<QByteArray>{"", "PC：", "ATE0"}));
}

void MonitorRecordTest::theScreenIsAsWithoutARecord() {
  Action("monitorTimes")->trigger();
  Converse();
  // On screen only the first line of the command and reply entries carries a time, and the verdict
  // line carries none. Port, status, written and received entries never show in the monitor.
  QCOMPARE(Monitor()->toPlainText(), QStringLiteral("\n08:15:30.042 PC：\nAT+CSQ\n"
                                                    "\n08:15:30.042 GPRS：\n+CSQ: 23,99\n\nOK\n"
                                                    "\n信号强度正常\n"
                                                    "\n08:15:30.042 ") +
                                         ex::monitor::kUnrecognisedMark +
                                         QString::fromLatin1(ex::monitor::kUnknownReplyShown));
  // The status goes to the caption, not the monitor.
  QCOMPARE(window_->StatusCaption(), ex::StatusConnected());
}

QTEST_MAIN(MonitorRecordTest)
#include "test_monitor_record.moc"
