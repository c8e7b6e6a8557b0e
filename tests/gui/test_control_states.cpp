// Every transition between the three control states, driven the way the
// operator and the module drive it (a real pseudo-terminal as the port), and
// checked in one place: after each step the controls must show exactly one
// state, the expected one, reached by a transition the window knows.

#include "app/app.h"
#include "serial/serial_port.h"
#include "support/control_states.h"
#include "support/gui_support.h"
#include "ui/recipients_box.h"

#include <QPushButton>
#include <QtTest>

using zel::ui::ControlState;

// Registers ControlState with Qt's meta-type system so QFETCH can carry QList<ControlState>
// columns from everyTransition_data into everyTransition.
Q_DECLARE_METATYPE(zel::ui::ControlState)

class ControlStatesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTransition_data();
  void everyTransition();
  void stateIsReadFromTheControls();

 private:
  // Runs one named step; returns false when the step's own check fails.
  bool Step(const QString& step);
  // Finds the push button by its object name under the app's window and clicks it with the left
  // button, the way the operator would.
  void Click(const char* name) {
    QTest::mouseClick(zel::test::Control<QPushButton>(&app_->Window(), name), Qt::LeftButton);
  }

  // Each everyTransition row builds a fresh peer and app and resets them at its end, the app
  // first, so no port or window state carries from one row to the next.
  std::unique_ptr<zel::test::PtyPeer> pty_;
  std::unique_ptr<zel::App> app_;
};

// Dispatches on the step name. An unknown name falls through to false, so a misspelt step in the
// data table fails its row with the name as the message instead of passing.
bool ControlStatesTest::Step(const QString& step) {
  zel::test::PtyPeer& pty = *pty_;
  if (step == QLatin1String("open")) {
    Click("按钮_开关");
    // Opening sends the six bytes "ATE0\r\n" first. ReadFor waits up to 2000 ms for 6 bytes, and
    // any other bytes or a timeout fail the step before an answer is written.
    if (pty.ReadFor(2000, 6) != "ATE0\r\n") return false;
    // A module answers its echo-off before anything else is asked.
    pty.Write("\r\nOK\r\n");
    // Waits until the answer has reached the monitor, so the state read after the step is the one
    // following the answered echo-off and not one taken while the reply is still in flight.
    return QTest::qWaitFor([this] { return app_->Window().MonitorBytes().endsWith("OK\r\n"); },
                           2000);
  }
  if (step == QLatin1String("open fails")) {
    // Points the port setting at a path that does not exist, so the click fails to open. The
    // variable is set back to the peer before the check, so the "open" that follows in the same
    // row reaches the pseudo-terminal. Exactly one modal message is expected.
    qputenv("ZELMORAN_COM1", "/nonexistent/zelmoran-tty");
    zel::test::ModalDismisser dismisser;
    Click("按钮_开关");
    qputenv("ZELMORAN_COM1", pty.SlavePath().toLocal8Bit());
    return dismisser.texts.size() == 1;
  }
  if (step == QLatin1String("close")) {
    Click("按钮_开关");
    // Only the port is checked here; the controls are checked by the caller after every step.
    return !app_->Port().IsOpen();
  }
  if (step == QLatin1String("rate switch confirmed")) {
    Click("按钮_临时波特率");
    // "AT+IPR=115200\r\n" is 15 bytes. Once the module answers OK, the port is expected to close
    // without any further click, within 3000 ms.
    if (pty.ReadFor(2000, 15) != "AT+IPR=115200\r\n") return false;
    pty.Write("\r\nOK\r\n");
    return QTest::qWaitFor([this] { return !app_->Port().IsOpen(); }, 3000);
  }
  if (step == QLatin1String("send")) {
    // With a picture marked uploaded and a recipient entered, the click must write exactly the 24
    // bytes of "AT^MMSSEND=13800138000\r\n": 11 for the command and equals sign, 11 for the
    // number, 2 for the break.
    app_->Dialogue().SetPictureUploaded(true);  // as after a confirmed upload
    app_->Window().Recipients()->setPlainText(QStringLiteral("13800138000"));
    Click("按钮_发送");
    return pty.ReadFor(2000, 24) == "AT^MMSSEND=13800138000\r\n";
  }
  if (step == QLatin1String("send ok") || step == QLatin1String("send fail")) {
    // Both answers must return the controls to PortOpen. The wait reads the controls rather than
    // the port, because the port stays open in either case.
    pty.Write(step == QLatin1String("send ok") ? "\r\nMMS SEND OK\r\n" : "\r\nMMS SEND FAIL\r\n");
    return QTest::qWaitFor(
        [this] { return zel::ui::ReadControlState(app_->Window()) == ControlState::PortOpen; },
        3000);
  }
  return false;
}

// Each row pairs step i with the state expected after it, so both lists must be the same length:
// everyTransition reads states[i] for every step. "close while sending" checks that the toggle
// still works during a send.
void ControlStatesTest::everyTransition_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QList<ControlState>>("states");
  using S = ControlState;
  QTest::newRow("open, close") << QStringList{"open", "close"}
                               << QList<S>{S::PortOpen, S::PortClosed};
  QTest::newRow("open fails") << QStringList{"open fails", "open"}
                              << QList<S>{S::PortClosed, S::PortOpen};
  QTest::newRow("rate switch") << QStringList{"open", "rate switch confirmed", "open"}
                               << QList<S>{S::PortOpen, S::PortClosed, S::PortOpen};
  QTest::newRow("send, ok") << QStringList{"open", "send", "send ok", "close"}
                            << QList<S>{S::PortOpen, S::Sending, S::PortOpen, S::PortClosed};
  QTest::newRow("send, fail") << QStringList{"open", "send", "send fail"}
                              << QList<S>{S::PortOpen, S::Sending, S::PortOpen};
  QTest::newRow("close while sending")
      << QStringList{"open", "send", "close", "open"}
      << QList<S>{S::PortOpen, S::Sending, S::PortClosed, S::PortOpen};
}

void ControlStatesTest::everyTransition() {
  QFETCH(QStringList, steps);
  QFETCH(QList<ControlState>, states);
  // The peer is made and ZELMORAN_COM1 set to its slave path before the App is built and shown, so
  // the tool's port is the pseudo-terminal.
  pty_ = std::make_unique<zel::test::PtyPeer>();
  QVERIFY(pty_->Valid());
  qputenv("ZELMORAN_COM1", pty_->SlavePath().toLocal8Bit());
  app_ = std::make_unique<zel::App>();
  app_->Show();

  // The first state must be one the table allows from no state at all, and it must be PortClosed.
  std::optional<ControlState> state = zel::ui::ReadControlState(app_->Window());
  QVERIFY(zel::ui::IsControlTransition(std::nullopt, *state));
  QCOMPARE(state, std::optional(ControlState::PortClosed));
  for (qsizetype i = 0; i < steps.size(); ++i) {
    QVERIFY2(Step(steps[i]), qPrintable(steps[i]));
    const std::optional<ControlState> now = zel::ui::ReadControlState(app_->Window());
    // A missing value means the controls matched no state; DescribeControls adds their settings to
    // the failure message.
    QVERIFY2(now.has_value(), qPrintable(steps[i] + QLatin1String(": ") +
                                         zel::ui::DescribeControls(app_->Window())));
    QCOMPARE(*now, states[i]);
    // The expected state alone is not enough: the pair (previous, now) must also be a transition
    // the table knows.
    QVERIFY2(zel::ui::IsControlTransition(state, *now), qPrintable(steps[i]));
    state = now;
  }
  app_.reset();
  pty_.reset();
}

// Starting from PortClosed, each change puts one control out of step and expects no state; it is
// undone before the next change, so only one control is ever wrong. The window is never shown
// here.
void ControlStatesTest::stateIsReadFromTheControls() {
  // A control out of step with the table is no state at all.
  pty_ = std::make_unique<zel::test::PtyPeer>();
  qputenv("ZELMORAN_COM1", pty_->SlavePath().toLocal8Bit());
  zel::App app;
  zel::ui::MainWindow& window = app.Window();
  QCOMPARE(zel::ui::ReadControlState(window), std::optional(ControlState::PortClosed));
  // Enabling Test while the port is closed matches no state.
  window.SetActionButtonDisabled(zel::ActionButton::Test, false);
  QCOMPARE(zel::ui::ReadControlState(window), std::nullopt);
  window.SetActionButtonDisabled(zel::ActionButton::Test, true);
  // Help is enabled in every state's Tab cycle, so disabling it matches no state.
  window.HelpButton()->setEnabled(false);
  QCOMPARE(zel::ui::ReadControlState(window), std::nullopt);
  window.HelpButton()->setEnabled(true);
  window.SetRateBoxEnabled(false);
  QCOMPARE(zel::ui::ReadControlState(window), std::nullopt);
  // Closed to Sending skips the open port, and Sending to Sending is no change; the table rejects
  // both.
  QVERIFY(!zel::ui::IsControlTransition(ControlState::PortClosed, ControlState::Sending));
  QVERIFY(!zel::ui::IsControlTransition(ControlState::Sending, ControlState::Sending));
}

QTEST_MAIN(ControlStatesTest)
#include "test_control_states.moc"
