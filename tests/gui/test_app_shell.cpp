// The shell over a real pseudo-terminal: the state after start-up, opening
// and closing the port, a failed open and its box, and shutdown — with the
// port open, and while a handler waits inside a nested event loop.

#include "app/app.h"
#include "serial/serial_port.h"
#include "support/control_states.h"
#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/monitor_box.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using zel::ui::ControlState;

// Each test builds its own zel::App and, for the port, a fresh pseudo-terminal peer; the app finds
// the device through ZELMORAN_COM1, so any test can point COM1 elsewhere before building its App.
class AppShellTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void startsPortClosedAndWritesNothing();
  void focusStartsOnThePortBox();
  void togglesThroughARealPseudoTerminal();
  void failedOpenShowsTheBoxAndStaysClosed();
  void closingWithThePortOpenReleasesItAndEndsTheLoop_data();
  void closingWithThePortOpenReleasesItAndEndsTheLoop();
  void closingWhileAHandlerWaitsEndsTheWait();

 private:
  // Finds a push button in the window by object name and clicks it with the left button.
  void Click(zel::App& app, const char* name) {
    QTest::mouseClick(zel::test::Control<QPushButton>(&app.Window(), name), Qt::LeftButton);
  }
  // Replaced in each init, so the previous test's peer is destroyed when the next test starts.
  std::unique_ptr<zel::test::PtyPeer> pty_;
};

// Qt runs this before every test function, so COM1 points at the new slave path again even after a
// test set another value.
void AppShellTest::init() {
  pty_ = std::make_unique<zel::test::PtyPeer>();
  QVERIFY(pty_->Valid());
  qputenv("ZELMORAN_COM1", pty_->SlavePath().toLocal8Bit());
}

// Checks the state right after start-up: the first entries selected, the port closed, the monitor
// empty, the dialogue idle with its command words in place.
void AppShellTest::startsPortClosedAndWritesNothing() {
  zel::App app;
  app.Show();
  zel::ui::MainWindow& window = app.Window();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  QCOMPARE(window.windowTitle(), zel::expected::Shown(zel::expected::WindowCaption()));
  QCOMPARE(window.PortBox()->currentIndex(), 0);
  QCOMPARE(window.PortBox()->currentText(), QStringLiteral("COM1"));
  QCOMPARE(window.RateBox()->currentIndex(), 0);
  QCOMPARE(window.RateBox()->currentText(), QStringLiteral("9600"));
  QCOMPARE(zel::ui::ReadControlState(window), std::optional(ControlState::PortClosed));
  QCOMPARE(window.ToggleButton()->text(), zel::expected::Shown(zel::expected::CaptionOpen()));
  QCOMPARE(window.StatusCaption(), zel::expected::StatusInitial());
  QVERIFY(window.MonitorBytes().isEmpty());
  QVERIFY(window.Monitor()->toPlainText().isEmpty());
  QCOMPARE(window.PortBox()->toolTip(), pty_->SlavePath());

  const zel::CommandWords& words = app.Dialogue().Words();
  QCOMPARE(words.uploadStart, QByteArray("AT^MMSUPSTART"));
  QCOMPARE(words.uploadEnd, QByteArray("AT^MMSUPEND"));
  QCOMPARE(words.mmsSend, QByteArray("AT^MMSSEND"));
  QCOMPARE(app.Dialogue().Channel().PendingCount(), 0);
  QVERIFY(!app.Dialogue().PictureUploaded());

  QCOMPARE(app.Port().objectName(), QStringLiteral("端口_串口"));
  QCOMPARE(app.Port().parent(), zel::test::Control(&window, "分组框1"));
  QVERIFY(!app.Port().IsOpen());
  // Nothing reaches the device before the port is opened.
  QCOMPARE(pty_->ReadFor(200, 1), QByteArray());
}

// The first control of the focus order holds the focus when the window opens
// (for an editable combo box, its edit field, whose parent it is).
void AppShellTest::focusStartsOnThePortBox() {
  zel::App app;
  app.Show();
  QVERIFY(QTest::qWaitForWindowActive(&app.Window()));
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused);
  QWidget* portBox = zel::test::Control(&app.Window(), "组合框_端口设置");
  QVERIFY2(focused == portBox || focused->parentWidget() == portBox,
           qPrintable(
               focused->objectName() + QLatin1Char('/') +
               (focused->parentWidget() ? focused->parentWidget()->objectName() : QString())));
}

void AppShellTest::togglesThroughARealPseudoTerminal() {
  zel::App app;
  app.Show();
  zel::ui::MainWindow& window = app.Window();

  // Opening writes the echo-off command at once; ReadFor asks for six bytes, the length of
  // "ATE0\r\n".
  Click(app, "按钮_开关");
  QCOMPARE(zel::ui::ReadControlState(window), std::optional(ControlState::PortOpen));
  QVERIFY(app.Port().IsOpen());
  QCOMPARE(window.StatusCaption(), zel::expected::StatusConnected());
  QCOMPARE(pty_->ReadFor(2000, 6), QByteArray("ATE0\r\n"));
  QCOMPARE(window.MonitorBytes(), zel::expected::PcLabel() + "ATE0\r\n");

  // The module's answer reaches the dispatcher through the real port.
  pty_->Write("ATE0\r\n\r\nOK\r\n");
  // Polled, because the answer arrives through the port's read notifications in the event loop and
  // not within the Write call.
  QTRY_COMPARE(window.StatusCaption(), zel::expected::StatusEchoOff());

  Click(app, "按钮_开关");
  QCOMPARE(zel::ui::ReadControlState(window), std::optional(ControlState::PortClosed));
  QVERIFY(!app.Port().IsOpen());
  QCOMPARE(window.StatusCaption(), zel::expected::StatusDisconnected());
  // Closing says nothing to the module.
  QCOMPARE(pty_->ReadFor(100, 1), QByteArray());
}

void AppShellTest::failedOpenShowsTheBoxAndStaysClosed() {
  // Overrides init's value for this test only; opening this path can only fail.
  qputenv("ZELMORAN_COM1", "/nonexistent/zelmoran-tty");
  zel::App app;
  app.Show();
  zel::ui::MainWindow& window = app.Window();
  const QByteArray statusBefore = window.StatusCaption();

  // Must exist before the click: the box is application-modal, so the click only returns once the
  // dismisser's timer has answered it from inside the box's own event loop.
  zel::test::ModalDismisser dismisser;
  Click(app, "按钮_开关");  // returns once the box has been dismissed

  QCOMPARE(dismisser.texts.size(), 1);
  const QStringList parts = dismisser.texts.first().split(QLatin1Char('|'));
  QCOMPARE(parts[0], zel::expected::Shown(zel::expected::OpenFailedTitle()));
  QCOMPARE(parts[1], zel::expected::Shown(zel::expected::OpenFailed()));
  QVERIFY2(!parts[2].isEmpty(), "the box says why");
  QCOMPARE(dismisser.icons.first(), QMessageBox::Critical);
  QCOMPARE(dismisser.buttonCounts.first(), 1);
  // The box has no parent widget.
  QCOMPARE(dismisser.owners.first(), nullptr);
  QCOMPARE(dismisser.modality.first(), Qt::ApplicationModal);

  QCOMPARE(zel::ui::ReadControlState(window), std::optional(ControlState::PortClosed));
  // A failed open leaves the status caption as it was.
  QCOMPARE(window.StatusCaption(), statusBefore);
  QCOMPARE(app.Dialogue().Channel().PendingCount(), 0);
  QVERIFY(!app.Dialogue().PictureUploaded());
}

// Two rows run the same checks: the window closed by its close call, or by Escape sent to the
// focused widget.
void AppShellTest::closingWithThePortOpenReleasesItAndEndsTheLoop_data() {
  QTest::addColumn<bool>("byEscape");
  QTest::newRow("close button") << false;
  QTest::newRow("Esc") << true;
}

void AppShellTest::closingWithThePortOpenReleasesItAndEndsTheLoop() {
  QFETCH(bool, byEscape);
  zel::App app;
  app.Show();
  zel::ui::MainWindow& window = app.Window();
  // The window must be active so that the focus widget exists for the Escape row.
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  Click(app, "按钮_开关");
  QCOMPARE(pty_->ReadFor(2000, 6), QByteArray("ATE0\r\n"));

  // Fires inside exec below, so the window closes while the main loop runs with the port open;
  // exec must then return 0 and leave the port closed.
  QTimer::singleShot(50, &window, [&] {
    if (byEscape) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                      Qt::Key_Escape);
    } else {
      window.close();
    }
  });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!window.isVisible());
  QVERIFY(!app.Port().IsOpen());
  QVERIFY(app.Dialogue().Closing());

  // The module station is released only by Finish, after the loop has ended.
  QVERIFY(!app.ModuleStation().Released());
  app.Finish();
  QVERIFY(app.ModuleStation().Released());
  QVERIFY(app.Dialogue().Words().mmsSend.isEmpty());
  // Finish also empties the send command word, and still nothing goes to the device.
  QCOMPARE(pty_->ReadFor(100, 1), QByteArray());  // nothing said to the module on the way out
}

// The window closes while the open's moment before the echo-off runs: the
// echo-off never goes out, and the loop ends at once.
void AppShellTest::closingWhileAHandlerWaitsEndsTheWait() {
  zel::App app;
  app.Show();
  zel::ui::MainWindow& window = app.Window();
  // Click and close run in one handler, so the close comes before the step that would send the
  // echo-off.
  QTimer::singleShot(0, &window, [&] {
    Click(app, "按钮_开关");
    window.close();
  });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!app.Port().IsOpen());
  // Lets anything already posted run before checking that the device heard nothing.
  QTest::qWait(50);
  QCOMPARE(pty_->ReadFor(100, 1), QByteArray());
}

QTEST_MAIN(AppShellTest)
#include "test_app_shell.moc"
