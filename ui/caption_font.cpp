/*
 * Shrinks the font of captioned buttons and labels until each caption fits its control. CaptionOf
 * gives the rectangle and text a caption is drawn in: for a push button, the style's content
 * rectangle narrowed by kButtonCaptionMargin on each side; for a label, its contents rectangle.
 * Fits measures the text with the caption's flags against that rectangle. FitCaptionFont keeps the
 * fonts when all captions already fit. Otherwise it steps one shared pixel size down until all
 * fit.
 */
#include "ui/caption_font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <climits>

namespace zel::ui {

namespace {

// Where a caption is drawn, and its text with the flags it is drawn with.
struct Caption {
  QRectF room;
  QString text;
  int flags = 0;
};

Caption CaptionOf(const QWidget* control) {
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style may give a default button a different content rectangle, so the option is set up
    // the way the button paints itself.
    option.features =
        button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    const QRect content =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QRectF room = QRectF(content).adjusted(kButtonCaptionMargin, 0, -kButtonCaptionMargin, 0);
    // With TextShowMnemonic, an ampersand is measured as the underline it turns into, not as a
    // character.
    return {room, button->text(), Qt::TextShowMnemonic};
  }
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return {QRectF(label->contentsRect()), label->text(), 0};
  }
  // Any other widget gets an empty caption, which drops it from the fitting.
  return {};
}

bool Fits(const Caption& caption, const QFont& font) {
  const QSizeF size = QFontMetricsF(font).size(caption.flags, caption.text);
  return size.width() <= caption.room.width() && size.height() <= caption.room.height();
}

QFont AtPixelSize(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

void FitCaptionFont(const QList<QWidget*>& controls) {
  QList<QWidget*> captioned;
  for (QWidget* control : controls) {
    if (!CaptionOf(control).text.isEmpty()) captioned << control;
  }
  const auto allFit = [&captioned](const auto& fontOf) {
    return std::all_of(captioned.begin(), captioned.end(), [&fontOf](const QWidget* control) {
      return Fits(CaptionOf(control), fontOf(control));
    });
  };
  if (allFit([](const QWidget* control) { return control->font(); })) return;

  // One size for all of them, so that neighbouring captions match; none grows.
  int pixels = INT_MAX;
  for (const QWidget* control : captioned) {
    // The search starts at the smallest current size, so no font grows. For example, captions at
    // 13 and 12 pixels both start at 12.
    pixels = std::min(pixels, QFontInfo(control->font()).pixelSize());
  }
  const auto atSize = [&pixels](const QWidget* control) {
    return AtPixelSize(control->font(), pixels);
  };
  while (pixels > kSmallestCaptionPixels && !allFit(atSize)) --pixels;
  // If the loop stopped at kSmallestCaptionPixels, that size is set even when some caption still
  // does not fit there.
  for (QWidget* control : captioned) control->setFont(atSize(control));
}

}  // namespace zel::ui
