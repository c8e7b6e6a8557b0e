#pragma once
// The window's layout is fixed in pixels (the control table), whatever the
// desktop's font and scale. What adapts is the captions' font: the default
// GUI font, made smaller where a caption would not fit its control at the
// desktop's size, so no caption is cut off at a control's edge.

#include <QList>

class QWidget;

namespace zel::ui {

// Room a button's caption keeps free at each side of the content rectangle
// its style gives it, so that the text never touches the button's edge.
inline constexpr int kButtonCaptionMargin = 2;
// Below this the captions would be too small to read; they stay at it.
inline constexpr int kSmallestCaptionPixels = 10;

// Gives the buttons and labels among `controls` one font: their own at its
// own pixel size when every caption fits there, else at the largest smaller
// size at which each fits its control (its width and height inside the
// button's content rectangle, or inside the label's own).
void FitCaptionFont(const QList<QWidget*>& controls);

}  // namespace zel::ui
