#pragma once
// The three states the window's controls move through, and the one place
// that says what each looks like:
//
//   control                      port closed     port open       sending
//   按钮_开关                     "打开"          "关闭"          "关闭"
//   the two combo boxes           enabled         disabled        disabled
//   the four action buttons       disabled        enabled         disabled
//   every other control           enabled         enabled         enabled

#include <QString>
#include <optional>

namespace zel::ui {

class MainWindow;

enum class ControlState { PortClosed, PortOpen, Sending };

// The state the controls are in, or nothing when they match none of the
// three (a half-done transition, or a fault).
std::optional<ControlState> ReadControlState(const MainWindow& window);

// The controls of the table above as they stand, for a failure message.
QString DescribeControls(const MainWindow& window);

const char* StateName(ControlState state);

// The transitions between the states that the system makes, each with what
// causes it. Any other change of state is a fault.
struct ControlTransition {
  std::optional<ControlState> from;  // nothing: start-up
  ControlState to;
  const char* cause;
};
inline constexpr ControlTransition kControlTransitions[] = {
    {std::nullopt, ControlState::PortClosed, "the window is created"},
    {ControlState::PortClosed, ControlState::PortOpen, "the port opens"},
    {ControlState::PortClosed, ControlState::PortClosed, "the port fails to open"},
    {ControlState::PortOpen, ControlState::PortClosed, "the open/close button closes the port"},
    {ControlState::Sending, ControlState::PortClosed, "the open/close button closes the port"},
    {ControlState::PortOpen, ControlState::PortClosed, "the module confirms a rate switch"},
    {ControlState::PortOpen, ControlState::Sending, "the send command has gone out"},
    {ControlState::Sending, ControlState::PortOpen, "the module reports the send's outcome"},
};

bool IsControlTransition(std::optional<ControlState> from, ControlState to);

}  // namespace zel::ui
