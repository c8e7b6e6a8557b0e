// The monitor: GBK shown as Chinese, "\r\n" as one break, module bytes as
// plain text, caret and view at the end, exact bytes kept; the help text
// replacing the log; the clear button in the middle of a reply.

#include "link/module_dialogue.h"
#include "support/expected.h"
#include "support/fake_port.h"
#include "support/gui_support.h"
#include "ui/main_window.h"
#include "ui/monitor_box.h"

#include <QCryptographicHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

// QtTest calls init before every test function, so each test gets a newly shown window and no log
// carries over between tests.
class MonitorTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void appendShowsTextAndKeepsBytes_data();
  void appendShowsTextAndKeepsBytes();
  void appendPutsCaretAndViewAtTheEndAndCannotBeUndone();
  void helpReplacesTheLogWithTheGuide();
  void clearDuringAReplyStillLogsTheWholeReply();

 private:
  // Looks up the monitor's text edit by object name; the tests read its shown text, cursor and
  // scroll bar.
  QPlainTextEdit* Monitor() {
    return zel::test::Control<QPlainTextEdit>(window_.get(), "编辑框_监测");
  }
  std::unique_ptr<zel::ui::MainWindow> window_;
};

// Waits until the window is exposed, so the cursor and scroll-bar geometry checked later is real.
void MonitorTest::init() {
  window_ = std::make_unique<zel::ui::MainWindow>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Each row's chunks are appended in order, and "shown" is the expected plain text. A null "shown"
// marks the undecodable row, which is checked only for its shape. Example: "a\r" then "\nb" must
// show "a\nb", one break and not two.
void MonitorTest::appendShowsTextAndKeepsBytes_data() {
  QTest::addColumn<QList<QByteArray>>("appends");
  QTest::addColumn<QString>("shown");
  QTest::newRow("command echo") << QList<QByteArray>{zel::expected::PcLabel(), "ATE0\r\n"}
                                << QStringLiteral("\nPC：\nATE0\n");
  QTest::newRow("chinese verdict") << QList<QByteArray>{zel::expected::VerdictRegistered()}
                                   << QStringLiteral("\n注册网络正常\n");
  QTest::newRow("markup stays text")
      << QList<QByteArray>{"<b>OK</b> &amp; <br>x"} << QStringLiteral("<b>OK</b> &amp; <br>x");
  QTest::newRow("break split over two appends")
      << QList<QByteArray>{"a\r", "\nb"} << QStringLiteral("a\nb");
  QTest::newRow("lone line feed and return")
      << QList<QByteArray>{"a\nb\rc"} << QStringLiteral("a\nb\nc");
  QTest::newRow("bytes that are no GBK character")
      << QList<QByteArray>{QByteArray("x\x81\r\n\xFFy", 6)} << QString();
}

void MonitorTest::appendShowsTextAndKeepsBytes() {
  QFETCH(QList<QByteArray>, appends);
  QFETCH(QString, shown);
  QByteArray all;
  for (const QByteArray& text : appends) {
    // Every chunk goes in as a Reply. The stored bytes must equal the plain concatenation,
    // whatever the display made of them.
    window_->AppendToMonitor(zel::MonitorEntry::Reply, text);
    all += text;
  }
  QCOMPARE(window_->MonitorBytes(), all);
  if (!shown.isNull()) {
    QCOMPARE(Monitor()->toPlainText(), shown);
  } else {
    // Undecodable bytes show as something, never vanish with their neighbours.
    const QString text = Monitor()->toPlainText();
    // The characters on each side must survive, and the single "\r\n" between them must give
    // exactly one line break.
    QVERIFY(text.startsWith(QLatin1Char('x')));
    QVERIFY(text.endsWith(QLatin1Char('y')));
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
  }
}

void MonitorTest::appendPutsCaretAndViewAtTheEndAndCannotBeUndone() {
  QPlainTextEdit* monitor = Monitor();
  // 300 lines are enough to scroll, so a scroll-bar value above 0 shows that the view followed the
  // end.
  for (int i = 0; i < 300; ++i)
    window_->AppendToMonitor(zel::MonitorEntry::Reply,
                             QByteArray("\r\nGPRS line ") + QByteArray::number(i));
  QCoreApplication::processEvents();
  QVERIFY(monitor->textCursor().atEnd());
  QScrollBar* bar = monitor->verticalScrollBar();
  QVERIFY(bar->value() > 0);
  // The caret's rectangle must lie inside the viewport, so the caret is in view and not just at
  // the end.
  QVERIFY(monitor->viewport()->rect().contains(monitor->cursorRect()));
  QVERIFY(monitor->isReadOnly());
  QVERIFY(!monitor->document()->isUndoAvailable());

  monitor->setFocus();
  QTest::keyClick(monitor, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClicks(monitor, "typed");
  QVERIFY(monitor->toPlainText().endsWith(QLatin1String("GPRS line 299")));

  // Selectable and copyable.
  QTest::keyClick(monitor, Qt::Key_A, Qt::ControlModifier);
  // Select-all must still work in the read-only box.
  QVERIFY(monitor->textCursor().hasSelection());
}

void MonitorTest::helpReplacesTheLogWithTheGuide() {
  // A command is logged first, so the checks below show that help replaces the log rather than
  // appending to it.
  window_->AppendToMonitor(zel::MonitorEntry::Command, "\r\nPC:\r\nAT\r\n");
  auto* help = zel::test::Control<QPushButton>(window_.get(), "按钮_帮助");
  QTest::mouseClick(help, Qt::LeftButton);

  const QByteArray& shown = window_->MonitorBytes();
  // Size, hash and break count pin the guide byte for byte, and it must also equal HelpText.
  QCOMPARE(shown.size(), 1219);
  QCOMPARE(QCryptographicHash::hash(shown, QCryptographicHash::Sha256).toHex(),
           QByteArray("e981840b2b7ddfdc20d25c20d8d5315c11ce608cfa55970c6d6205d9d5dbaee8"));
  QCOMPARE(shown.count("\r\n"), 35);
  QVERIFY(shown.startsWith("\r\n="));
  QVERIFY(shown.endsWith("=\r\n"));
  QCOMPARE(shown, zel::expected::HelpText());
  // Unlike an append, which scrolls to the end, help shows the guide from its top.
  QCOMPARE(Monitor()->verticalScrollBar()->value(), 0);  // shown from its first line
  // The guide's 35 "\r\n" pairs must show as 35 line breaks, one for each pair.
  QCOMPARE(Monitor()->toPlainText().count(QLatin1Char('\n')), 35);

  // Forty more lines and a second click must again leave exactly the guide, not the guide plus the
  // lines.
  for (int i = 0; i < 40; ++i) window_->AppendToMonitor(zel::MonitorEntry::Message, "\r\nmore");
  QTest::mouseClick(help, Qt::LeftButton);
  QCOMPARE(window_->MonitorBytes(), zel::expected::HelpText());
  QCOMPARE(Monitor()->verticalScrollBar()->value(), 0);

  // A later line goes after the guide's last line.
  window_->AppendToMonitor(zel::MonitorEntry::Reply, "\r\nGPRS:OK");
  // A later append is concatenated directly after the guide's bytes.
  QCOMPARE(window_->MonitorBytes(), zel::expected::HelpText() + "\r\nGPRS:OK");
}

// Feeds the echo-off reply through the dialogue's channel one byte at a time and clears between
// the 8th and 9th byte. All 12 bytes must be logged afterwards, including those that arrived
// before the clear.
void MonitorTest::clearDuringAReplyStillLogsTheWholeReply() {
  zel::test::FakePort port;
  zel::ModuleDialogue dialogue(*window_, port);
  // Sends the echo-off, so the bytes below are the reply the dialogue is waiting for; the status
  // caption shows it was handled.
  dialogue.SwitchEchoOff();

  const QByteArray reply = "ATE0\r\n\r\nOK\r\n";
  // reply.left(8) is "ATE0\r\n\r\n", the echoed command and the break before OK, so the clear
  // falls in the middle of the reply.
  for (char c : reply.left(8)) dialogue.Channel().OnModuleByte(static_cast<uint8_t>(c));
  QTest::mouseClick(zel::test::Control<QPushButton>(window_.get(), "按钮_清空"), Qt::LeftButton);
  QVERIFY(window_->MonitorBytes().isEmpty());
  QVERIFY(Monitor()->toPlainText().isEmpty());
  for (char c : reply.mid(8)) dialogue.Channel().OnModuleByte(static_cast<uint8_t>(c));

  QCOMPARE(window_->MonitorBytes(), zel::expected::GprsLabelBreak() + reply);
  QCOMPARE(window_->StatusCaption(), zel::expected::StatusEchoOff());
}

QTEST_MAIN(MonitorTest)
#include "test_monitor.moc"
