// Keyboard: the Tab / Shift+Tab cycle through the enabled controls in each
// control state, and Esc closing the window from any control in any state.

#include "support/control_states.h"
#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/main_window.h"

#include <QSignalSpy>
#include <QtTest>

using zel::ActionButton;
using zel::ui::ControlState;

// Registers ControlState so it can serve as a QFETCH column type in this file's data-driven tests.
Q_DECLARE_METATYPE(zel::ui::ControlState)

namespace {

// Puts the controls in a state the way the handlers do, through the panel.
void Enter(zel::ui::MainWindow& window, ControlState state) {
  // Any state but PortClosed counts as open: close caption, port and rate boxes disabled. The four
  // action buttons are enabled only in PortOpen, so Sending differs from PortOpen only in those
  // buttons. Example: Sending gives close caption, both boxes off and all four buttons disabled.
  const bool portOpen = state != ControlState::PortClosed;
  window.SetToggleCaption(portOpen ? zel::expected::CaptionClose() : zel::expected::CaptionOpen());
  window.SetPortBoxEnabled(!portOpen);
  window.SetRateBoxEnabled(!portOpen);
  for (ActionButton b :
       {ActionButton::Send, ActionButton::Upload, ActionButton::Test, ActionButton::TempBaud}) {
    window.SetActionButtonDisabled(b, state != ControlState::PortOpen);
  }
}

// The control of the focus order that holds the focus (a combo box's line
// edit stands for its combo box).
QString FocusedControl() {
  // Walks up from the focus widget to the first ancestor whose name is set and does not start with
  // "qt_". Returns an empty string when nothing has focus or no ancestor qualifies.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
      return w->objectName();
    }
  }
  return QString();
}

// The object names are UTF-8 literals, so each one is converted with fromUtf8 to match
// objectName().
QStringList Names(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* n : names) list << QString::fromUtf8(n);
  return list;
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void tabCyclesThroughEnabledControls_data();
  void tabCyclesThroughEnabledControls();
  void escapeClosesFromAnyControl_data();
  void escapeClosesFromAnyControl();
  void escapeWithModifierDoesNotClose();
};

// Each cycle is the expected Tab order, and disabled controls are left out. Example: the
// port-closed row has no upload, send, test or temporary-rate button, and the sending row also
// drops the port and rate boxes.
void KeyboardTest::tabCyclesThroughEnabledControls_data() {
  QTest::addColumn<ControlState>("state");
  QTest::addColumn<QStringList>("cycle");
  QTest::newRow("port closed") << ControlState::PortClosed
                               << Names({"组合框_端口设置", "组合框_波特率设置", "按钮_开关",
                                         "编辑框_号码", "编辑框_监测", "按钮_清空", "按钮_帮助",
                                         "编辑框_彩信标题"});
  QTest::newRow("port open") << ControlState::PortOpen
                             << Names({"按钮_开关", "按钮_上传", "按钮_发送", "编辑框_号码",
                                       "编辑框_监测", "按钮_清空", "按钮_测试", "按钮_临时波特率",
                                       "按钮_帮助", "编辑框_彩信标题"});
  QTest::newRow("sending") << ControlState::Sending
                           << Names({"按钮_开关", "编辑框_号码", "编辑框_监测", "按钮_清空",
                                     "按钮_帮助", "编辑框_彩信标题"});
}

// Enter is checked to give the wanted state first, then the window is shown and activated, since
// focus moves by key only within the active window.
void KeyboardTest::tabCyclesThroughEnabledControls() {
  QFETCH(ControlState, state);
  QFETCH(QStringList, cycle);
  zel::ui::MainWindow window;
  Enter(window, state);
  QCOMPARE(zel::ui::ReadControlState(window), std::optional(state));
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  zel::test::Control(&window, cycle.first().toUtf8().constData())->setFocus();
  QCOMPARE(FocusedControl(), cycle.first());

  // Twice round forward, then twice round backward.
  for (int i = 1; i <= 2 * cycle.size(); ++i) {
    // After i presses, focus is on cycle[i % n]. With the 8 closed-port controls, press 8 returns
    // to the first and press 16 does so again, which proves the cycle wraps.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusedControl(), cycle[i % cycle.size()]);
  }
  // Counts down from 2n−1. The first Shift+Tab from cycle[0] must land on cycle[(2n−1) % n], the
  // last control.
  for (int i = 2 * cycle.size() - 1; i >= 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(FocusedControl(), cycle[i % cycle.size()]);
  }
}

// Each state gets two starting controls, among them a combo box, whose focus sits in a child, and
// the read-only monitor.
void KeyboardTest::escapeClosesFromAnyControl_data() {
  QTest::addColumn<ControlState>("state");
  QTest::addColumn<QString>("focused");
  QTest::newRow("port closed, port box")
      << ControlState::PortClosed << QStringLiteral("组合框_端口设置");
  QTest::newRow("port closed, monitor")
      << ControlState::PortClosed << QStringLiteral("编辑框_监测");
  QTest::newRow("port open, title") << ControlState::PortOpen << QStringLiteral("编辑框_彩信标题");
  QTest::newRow("port open, upload") << ControlState::PortOpen << QStringLiteral("按钮_上传");
  QTest::newRow("sending, recipients") << ControlState::Sending << QStringLiteral("编辑框_号码");
  QTest::newRow("sending, toggle") << ControlState::Sending << QStringLiteral("按钮_开关");
}

void KeyboardTest::escapeClosesFromAnyControl() {
  QFETCH(ControlState, state);
  QFETCH(QString, focused);
  zel::ui::MainWindow window;
  Enter(window, state);
  // The spy records each closing signal, so a double close would show up as a count of 2.
  QSignalSpy closing(&window, &zel::ui::MainWindow::closing);
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QWidget* control = zel::test::Control(&window, focused.toUtf8().constData());
  control->setFocus();
  QCOMPARE(FocusedControl(), focused);

  // The key goes to the real focus widget, which may be a child of the named control.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCOMPARE(closing.count(), 1);
  QVERIFY(!window.isVisible());
}

// The window stays in its built state. Esc with Ctrl, Shift or Alt, Return and F1 must neither
// emit closing nor hide the window.
void KeyboardTest::escapeWithModifierDoesNotClose() {
  zel::ui::MainWindow window;
  QSignalSpy closing(&window, &zel::ui::MainWindow::closing);
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QWidget* title = zel::test::Control(&window, "编辑框_彩信标题");
  title->setFocus();
  for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
    QTest::keyClick(title, Qt::Key_Escape, m);
  }
  QTest::keyClick(title, Qt::Key_Return);
  QTest::keyClick(title, Qt::Key_F1);
  QCOMPARE(closing.count(), 0);
  QVERIFY(window.isVisible());
}

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
