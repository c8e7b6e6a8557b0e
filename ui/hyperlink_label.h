#pragma once
// The maker's link at the bottom right: its address as text, blue, a lighter
// blue under the mouse and dark red once opened. A click hands the address
// to the desktop's default handler.

#include <QLabel>
#include <QUrl>

namespace zel::ui {

class HyperlinkLabel : public QLabel {
  Q_OBJECT
 public:
  static const QColor kNormalColour;
  static const QColor kHoverColour;
  static const QColor kVisitedColour;

  explicit HyperlinkLabel(const QString& address, QWidget* parent = nullptr);

  QUrl Address() const { return address_; }
  bool Visited() const { return visited_; }
  QColor CurrentColour() const;

  // What a click does.
  void Open();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowColour();
  // Narrows the glyphs, never their height, until the address fits the box.
  void FitTextToWidth();

  QUrl address_;
  bool hovered_ = false;
  bool visited_ = false;
};

}  // namespace zel::ui
