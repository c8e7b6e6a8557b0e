/*
 * Sorts the window's controls into one of the three ControlState values and checks changes of
 * state against kControlTransitions. ReadControlState first requires every table control other
 * than the combos and action buttons to be enabled. It then requires the four action buttons to
 * agree, and the two combos to agree. Only then does it read the toggle's caption.
 * DescribeControls reports the same widgets for a failure message, and IsControlTransition
 * searches the transition table entry by entry.
 */
#include "support/control_states.h"

#include "link/gbk.h"
#include "support/expected.h"
#include "ui/main_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

namespace zel::ui {

namespace {

constexpr ActionButton kActionButtons[] = {ActionButton::Send, ActionButton::Upload,
                                           ActionButton::Test, ActionButton::TempBaud};

bool IsActionButton(const MainWindow& window, const QWidget* widget) {
  for (ActionButton b : kActionButtons) {
    if (window.ActionButtonWidget(b) == widget) return true;
  }
  return false;
}

// Every named control other than the toggle, the combo boxes and the action buttons.
bool OthersEnabled(const MainWindow& window) {
  // findChildren searches recursively, so inner widgets are returned too; the row lookup below
  // filters them out.
  const auto controls = window.findChildren<QWidget*>();
  for (const QWidget* control : controls) {
    // Only the controls of the table; their inner parts follow them.
    if (!FindControlRow(control->objectName().toUtf8().constData())) continue;
    if (control == window.PortBox() || control == window.RateBox()) continue;
    if (IsActionButton(window, control)) continue;
    if (!control->isEnabled()) return false;
  }
  return true;
}

std::optional<bool> AllActionButtonsEnabled(const MainWindow& window) {
  // Send's state is the reference: if any of the four buttons differs from it (Send on, Upload
  // off), the buttons match no state.
  const bool first = window.ActionButtonWidget(ActionButton::Send)->isEnabled();
  for (ActionButton b : kActionButtons) {
    if (window.ActionButtonWidget(b)->isEnabled() != first) return std::nullopt;
  }
  return first;
}

}  // namespace

std::optional<ControlState> ReadControlState(const MainWindow& window) {
  if (!OthersEnabled(window)) return std::nullopt;
  const std::optional<bool> actions = AllActionButtonsEnabled(window);
  if (!actions) return std::nullopt;
  const bool combos = window.PortBox()->isEnabled();
  if (window.RateBox()->isEnabled() != combos) return std::nullopt;

  // The caption is compared as GBK bytes against expected's own Qt-codec conversion, so a changed
  // character in either text fails the match.
  const QByteArray caption = gbk::Encode(window.ToggleButton()->text());
  if (caption == expected::CaptionOpen()) {
    // Under "打开" only enabled combos with disabled actions count; any other mix falls through to
    // nullopt.
    if (combos && !*actions) return ControlState::PortClosed;
  } else if (caption == expected::CaptionClose() && !combos) {
    // Under "关闭" with combos off, the action buttons decide: enabled gives PortOpen, disabled
    // gives Sending.
    return *actions ? ControlState::PortOpen : ControlState::Sending;
  }
  return std::nullopt;
}

QString DescribeControls(const MainWindow& window) {
  auto onOff = [](const QWidget* w) {
    return w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
  };
  return QStringLiteral(
             "toggle \"%1\", port %2, rate %3, send %4, upload %5, test %6, baud %7, others %8")
      .arg(window.ToggleButton()->text(), onOff(window.PortBox()), onOff(window.RateBox()),
           onOff(window.ActionButtonWidget(ActionButton::Send)),
           onOff(window.ActionButtonWidget(ActionButton::Upload)),
           onOff(window.ActionButtonWidget(ActionButton::Test)),
           onOff(window.ActionButtonWidget(ActionButton::TempBaud)),
           OthersEnabled(window) ? QStringLiteral("on") : QStringLiteral("some off"));
}

const char* StateName(ControlState state) {
  switch (state) {
    case ControlState::PortClosed:
      return "port closed";
    case ControlState::PortOpen:
      return "port open";
    case ControlState::Sending:
      return "sending";
  }
  return "?";
}

bool IsControlTransition(std::optional<ControlState> from, ControlState to) {
  for (const ControlTransition& t : kControlTransitions) {
    // A from of nullopt matches only the start-up entry, since an empty optional equals only
    // another empty one.
    if (t.from == from && t.to == to) return true;
  }
  return false;
}

}  // namespace zel::ui
