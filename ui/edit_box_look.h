#pragma once
// What the three edit boxes share: black text on white, and a selection that
// is not drawn while the box does not have the focus.

class QPlainTextEdit;
class QWidget;

namespace zel::ui {

void SetBlackOnWhite(QWidget* box);
void HideSelectionWhileUnfocused(QPlainTextEdit* box);

}  // namespace zel::ui
