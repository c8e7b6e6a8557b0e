#include "ui/focus_order.h"

#include <QApplication>
#include <QWidget>

namespace zel::ui {

namespace {

QWidget* OrderControl(QWidget* window, int index) {
  return window->findChild<QWidget*>(QString::fromUtf8(kFocusOrder[index]));
}

// The position in the order of the control that has the focus (or holds the
// widget that has it), -1 when none does.
int FocusedIndex(QWidget* window) {
  for (QWidget* w = QApplication::focusWidget(); w && w != window; w = w->parentWidget()) {
    for (int i = 0; i < static_cast<int>(kFocusOrder.size()); ++i) {
      if (OrderControl(window, i) == w) return i;
    }
  }
  return -1;
}

bool CanTakeFocus(QWidget* window, QWidget* control) {
  return control && control->isEnabled() && control->isVisibleTo(window);
}

}  // namespace

QWidget* NextInFocusOrder(QWidget* window, bool forward) {
  const int count = static_cast<int>(kFocusOrder.size());
  const int from = FocusedIndex(window);
  // From outside the order, Tab starts at the first control and Shift+Tab at the last.
  int index = from >= 0 ? from : (forward ? count - 1 : 0);
  for (int step = 0; step < count; ++step) {
    index = (index + (forward ? 1 : count - 1)) % count;
    QWidget* control = OrderControl(window, index);
    if (CanTakeFocus(window, control)) return control;
  }
  return nullptr;
}

}  // namespace zel::ui
