// The monitor's context menu: its entries, copy and select all, times before
// logged lines, the module's unrecognised bytes, and saving the log (whole or
// not at all, with the reason when it fails). The switches start off in every
// new window.

#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/main_window.h"
#include "ui/monitor_box.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>

using zel::ui::MonitorBox;
namespace ex = zel::expected::monitor;

// Every test gets a new shown window from init, and cleanup destroys it. dir_ lives as long as the
// test object and is shared by the tests that use it.
class MonitorMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void rightClickShowsTheEntriesWithBothSwitchesOff();
  void switchesAreNotRemembered();
  void copyAndSelectAll();
  void timesStandBeforeEveryLineLoggedFromThenOn();
  void timesFollowTheKindNotTheText();
  void unrecognisedBytesAreMarkedAndEscaped();
  void saveWritesTheShownLogAsUtf8ThroughTheFileDialog();
  void saveReplacesAWholeFileAndLeavesNothingElse();
  void failedSaveSaysWhyAndLeavesTheTargetAlone_data();
  void failedSaveSaysWhyAndLeavesTheTargetAlone();

 private:
  MonitorBox* Monitor() { return window_->Monitor(); }
  // Finds a context-menu action by object name. The tests depend on monitorTimes,
  // monitorUnrecognised, monitorSelectAll, monitorCopy and monitorSave.
  QAction* Action(const char* name) {
    return Monitor()->ContextMenu()->findChild<QAction*>(QLatin1String(name));
  }
  // Appends a PC command and a GBK reply straight to the box, not through the window, so the
  // expected text is "\nPC：\nATE0\n\nGPRS：\nATE0\n\nOK\n" in copy and save alike.
  void Log() {
    Monitor()->Append(zel::expected::PcLabel() + zel::expected::kEchoOff.toByteArray());
    Monitor()->Append(zel::expected::Gbk(QStringLiteral("\r\nGPRS：\r\nATE0\r\n\r\nOK\r\n")));
  }

  std::unique_ptr<zel::ui::MainWindow> window_;
  QTemporaryDir dir_;
};

void MonitorMenuTest::init() {
  window_ = std::make_unique<zel::ui::MainWindow>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MonitorMenuTest::cleanup() { window_.reset(); }

// The zero-delay timer fires inside the menu's own event loop once it runs: it records the entries
// and closes the menu. sendEvent returns only after that, so the lists are filled when compared.
void MonitorMenuTest::rightClickShowsTheEntriesWithBothSwitchesOff() {
  QStringList seen;
  QList<bool> checked;
  QTimer::singleShot(0, this, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      seen << action->text();
      if (action->isCheckable()) checked << action->isChecked();
    }
    menu->close();
  });
  // The right click sends the context-menu event; exec returns once closed.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                          Monitor()->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(Monitor()->viewport(), &event);
  QCOMPARE(seen, ex::kMenuEntries);
  // Exactly two entries are checkable, and both start unchecked.
  QCOMPARE(checked, (QList<bool>{false, false}));
  QVERIFY(!Monitor()->ShowsTimes());
  QVERIFY(!Monitor()->ShowsUnrecognised());
  QVERIFY(!window_->ShowsUnrecognisedBytes());
}

// Both switches are turned on in one window, then window_ is replaced by a newly built window,
// which must start with both off.
void MonitorMenuTest::switchesAreNotRemembered() {
  Action("monitorTimes")->trigger();
  Action("monitorUnrecognised")->trigger();
  QVERIFY(Monitor()->ShowsTimes());
  QVERIFY(window_->ShowsUnrecognisedBytes());
  window_ = std::make_unique<zel::ui::MainWindow>();
  QVERIFY(!Monitor()->ShowsTimes());
  QVERIFY(!window_->ShowsUnrecognisedBytes());
}

void MonitorMenuTest::copyAndSelectAll() {
  Log();
  Monitor()->setFocus();
  Action("monitorSelectAll")->trigger();
  QVERIFY(Monitor()->textCursor().hasSelection());
  // The clipboard is cleared first, so the text compared can only have come from this copy.
  QApplication::clipboard()->clear();
  Action("monitorCopy")->trigger();
  // The clipboard has paragraph separators where the lines break.
  QString copied = QApplication::clipboard()->text();
  // The copied text has U+2029 paragraph separators at line breaks; they are turned into "\n" to
  // compare.
  copied.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  QCOMPARE(copied, QStringLiteral("\nPC：\nATE0\n\nGPRS：\nATE0\n\nOK\n"));
}

void MonitorMenuTest::timesStandBeforeEveryLineLoggedFromThenOn() {
  // A fixed clock makes the prefix predictable. Example: 8:15:30 and 42 ms show as "08:15:30.042",
  // milliseconds padded to three digits.
  Monitor()->SetClock([] { return QTime(8, 15, 30, 42); });
  // Logged before the switch is on, so this command has no time.
  window_->AppendToMonitor(zel::MonitorEntry::Command, zel::expected::PcLabel() + "AT+CSQ\r\n");
  Action("monitorTimes")->trigger();
  // Through the window, as the dialogue logs: commands and replies get the
  // time, the connection test's verdicts do not.
  window_->AppendToMonitor(zel::MonitorEntry::Command,
                           zel::expected::PcLabel() + zel::expected::kEchoOff.toByteArray());
  window_->AppendToMonitor(zel::MonitorEntry::Reply,
                           zel::expected::GprsLabel() + "\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
  window_->AppendToMonitor(zel::MonitorEntry::Verdict,
                           zel::expected::Gbk(QStringLiteral("\r\n信号正常\r\n")));
  // Called on the window directly, unrecognised bytes appear even with their switch off, and with
  // times on they get the prefix before the mark.
  window_->ShowUnrecognisedBytes(ex::kUnknownReply);
  QCOMPARE(Monitor()->toPlainText(), QStringLiteral("\nPC：\nAT+CSQ\n"
                                                    "\n08:15:30.042 PC：\nATE0\n"
                                                    "\n08:15:30.042 GPRS：\n+CSQ: 23,99\n\nOK\n"
                                                    "\n信号正常\n"
                                                    "\n08:15:30.042 ") +
                                         ex::kUnrecognisedMark +
                                         QString::fromLatin1(ex::kUnknownReplyShown));
  // Switching times off again stops the prefix for lines logged afterwards.
  Action("monitorTimes")->trigger();
  window_->AppendToMonitor(zel::MonitorEntry::Command, zel::expected::PcLabel() + "AT\r\n");
  QVERIFY(Monitor()->toPlainText().endsWith(QStringLiteral("\nPC：\nAT\n")));
}

// A message that happens to start like a command gets no time; a reply gets
// one whatever its text.
void MonitorMenuTest::timesFollowTheKindNotTheText() {
  // The time goes after the leading break: Reply "\r\nOK\r\n" shows "\n08:15:30.042 OK\n". The
  // Message with a PC label gets none.
  Monitor()->SetClock([] { return QTime(8, 15, 30, 42); });
  Action("monitorTimes")->trigger();
  window_->AppendToMonitor(zel::MonitorEntry::Message, zel::expected::PcLabel() + "AT\r\n");
  window_->AppendToMonitor(zel::MonitorEntry::Reply, "\r\nOK\r\n");
  window_->AppendToMonitor(zel::MonitorEntry::Notice, "\r\nRING\r\n");
  QCOMPARE(Monitor()->toPlainText(), QStringLiteral("\nPC：\nAT\n"
                                                    "\n08:15:30.042 OK\n"
                                                    "\n08:15:30.042 RING\n"));
}

// Each call starts a new line with the mark. Bytes that are not printable are shown escaped: 0xFE
// as \xFE and NUL as \x00, while z stays as it is. The explicit length 3 keeps the NUL and z.
void MonitorMenuTest::unrecognisedBytesAreMarkedAndEscaped() {
  Action("monitorUnrecognised")->trigger();
  QVERIFY(window_->ShowsUnrecognisedBytes());
  window_->ShowUnrecognisedBytes(ex::kUnknownReply);
  window_->ShowUnrecognisedBytes(QByteArray("\xFE\x00z", 3));
  QCOMPARE(Monitor()->toPlainText(), QStringLiteral("\n") + ex::kUnrecognisedMark +
                                         QString::fromLatin1(ex::kUnknownReplyShown) +
                                         QStringLiteral("\n") + ex::kUnrecognisedMark +
                                         QStringLiteral("\\xFE\\x00z"));
}

void MonitorMenuTest::saveWritesTheShownLogAsUtf8ThroughTheFileDialog() {
  Log();
  // The file goes in dir_, which the test object shares across its tests; this name is used by no
  // other test.
  const QString path = dir_.filePath(QStringLiteral("log-dialog.txt"));
  bool sawDialog = false;
  // The operator types the name into the toolkit's file dialog and confirms.
  QTimer driver;
  connect(&driver, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    sawDialog = true;
    if (!zel::test::TypeFileName(dialog, path)) return;
    static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as its button
  });
  driver.start(20);
  Action("monitorSave")->trigger();
  driver.stop();
  QVERIFY(sawDialog);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The file holds UTF-8 with "\n" breaks, not the GBK bytes or "\r\n" the log stores.
  QCOMPARE(file.readAll(), QStringLiteral("\nPC：\nATE0\n\nGPRS：\nATE0\n\nOK\n").toUtf8());
}

void MonitorMenuTest::saveReplacesAWholeFileAndLeavesNothingElse() {
  // A folder of its own, so the listing at the end sees only this test's files.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("log.txt"));
  {
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // 10000 old bytes, more than the new log, so any leftover old tail would make the comparison
    // fail.
    old.write(QByteArray(10000, 'o'));
  }
  Log();
  // The chooser is replaced by one that returns the path without a dialog.
  Monitor()->SetSaveFileChooser([&](QWidget*) { return path; });
  zel::test::ModalDismisser dismisser;
  Action("monitorSave")->trigger();
  // A successful save shows no modal; any texts shown are joined into the failure message.
  QVERIFY2(dismisser.texts.isEmpty(), qPrintable(dismisser.texts.join('\n')));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QStringLiteral("\nPC：\nATE0\n\nGPRS：\nATE0\n\nOK\n").toUtf8());
  // Only log.txt may remain: no temporary or backup file beside it.
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("log.txt")});
}

// %1 is the folder's path. The third reason is only a prefix ending at the opening parenthesis,
// because the detail after it comes from the system.
void MonitorMenuTest::failedSaveSaysWhyAndLeavesTheTargetAlone_data() {
  QTest::addColumn<QString>("where");
  QTest::addColumn<QString>("reason");
  QTest::newRow("folder missing") << QStringLiteral("missing/log.txt")
                                  << QStringLiteral("文件夹 %1/missing 不存在。");
  QTest::newRow("target is a folder")
      << QStringLiteral("sub") << QStringLiteral("%1/sub 是一个文件夹，不能当作文件保存。");
  QTest::newRow("write cut short")
      << QStringLiteral("log.txt") << QStringLiteral("写入 %1/log.txt 时出错（");
}

void MonitorMenuTest::failedSaveSaysWhyAndLeavesTheTargetAlone() {
  QFETCH(QString, where);
  QFETCH(QString, reason);
  QTemporaryDir folder;
  // "sub" is made in every row. It is the target in the folder row and one of the entries counted
  // at the end.
  QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
  const QString path = folder.filePath(where);
  const QByteArray old(100, 'o');
  if (where == QLatin1String("log.txt")) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  // A log larger than the process may write: the write fails half-way.
  const QByteArray big(64 * 1024, 'x');
  Monitor()->Append(big);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limit = before;
  limit.rlim_cur = 4096;
  // SIGXFSZ is ignored so that going past the limit fails the write with an error instead of
  // ending the process. The limit is restored right after the trigger.
  std::signal(SIGXFSZ, SIG_IGN);
  QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);

  Monitor()->SetSaveFileChooser([&](QWidget*) { return path; });
  zel::test::ModalDismisser dismisser;
  Action("monitorSave")->trigger();
  setrlimit(RLIMIT_FSIZE, &before);

  QCOMPARE(dismisser.texts.size(), 1);
  // The dismissed text is split at '|': part 0 is the title, part 1 the message, part 2 starts
  // with the reason.
  const QStringList parts = dismisser.texts.first().split(QLatin1Char('|'));
  QCOMPARE(parts.value(0), QStringLiteral("保存监测记录"));
  QCOMPARE(parts.value(1), QStringLiteral("监测记录没有保存。"));
  QVERIFY2(parts.value(2).startsWith(reason.arg(folder.path())), qPrintable(parts.value(2)));
  // The target is as it was, and no temporary file is left beside it.
  if (where == QLatin1String("log.txt")) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
  }
  // "sub" is always there. In the write row the old log.txt is kept too, which gives 2; the other
  // rows leave only "sub", which gives 1.
  QCOMPARE(
      QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
      where == QLatin1String("log.txt") ? 2 : 1);
}

QTEST_MAIN(MonitorMenuTest)
#include "test_monitor_menu.moc"
