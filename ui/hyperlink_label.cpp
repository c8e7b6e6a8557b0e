#include "ui/hyperlink_label.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>

namespace zel::ui {

const QColor HyperlinkLabel::kNormalColour(0, 0, 255);
const QColor HyperlinkLabel::kHoverColour(49, 106, 197);
const QColor HyperlinkLabel::kVisitedColour(128, 0, 0);

namespace {

QFont LinkFont() {
  QFont font;
  // 新宋体 where the system has it, else another CJK face so the line still
  // renders at the same height.
  font.setFamilies({QStringLiteral("新宋体"), QStringLiteral("NSimSun"), QStringLiteral("SimSun"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(14);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

HyperlinkLabel::HyperlinkLabel(const QString& address, QWidget* parent)
    : QLabel(address, parent), address_(address) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAutoFillBackground(false);  // drawn on the window's own background
  setFont(LinkFont());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  ShowColour();
}

QColor HyperlinkLabel::CurrentColour() const {
  if (hovered_) return kHoverColour;
  return visited_ ? kVisitedColour : kNormalColour;
}

void HyperlinkLabel::Open() {
  QDesktopServices::openUrl(address_);
  visited_ = true;
  ShowColour();
}

void HyperlinkLabel::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  ShowColour();
  QLabel::enterEvent(event);
}

void HyperlinkLabel::leaveEvent(QEvent* event) {
  hovered_ = false;
  ShowColour();
  QLabel::leaveEvent(event);
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Open();
    event->accept();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void HyperlinkLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  FitTextToWidth();
}

void HyperlinkLabel::FitTextToWidth() {
  // 新宋体 draws the address in 7-pixel half-width glyphs; a fallback face is
  // often wider and would cut the address off at the edge.
  QFont font = this->font();
  font.setStretch(QFont::Unstretched);
  const int room = contentsRect().width() - 2;
  const int needed = QFontMetrics(font).horizontalAdvance(text());
  if (needed > room && room > 0) font.setStretch(qMax(50, 100 * room / needed));
  setFont(font);
}

void HyperlinkLabel::ShowColour() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, CurrentColour());
  setPalette(palette);
}

}  // namespace zel::ui
