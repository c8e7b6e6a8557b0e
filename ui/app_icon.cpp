/*
 * Paints the application icon into a 48 × 48 transparent image with antialiasing, in three layers
 * drawn in order: a gradient rounded tile, a white envelope with a V-shaped flap, then a sun and a
 * hill over the envelope. AppIcon wraps that same image as an icon.
 */
#include "ui/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zel::ui {

QImage AppIconImage() {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  // The tile.
  QLinearGradient tile(0, 0, 0, 48);
  tile.setColorAt(0, QColor(58, 134, 214));
  tile.setColorAt(1, QColor(22, 74, 150));
  painter.setPen(QPen(QColor(14, 50, 110), 1));
  painter.setBrush(tile);
  // The rectangle runs from 1.5 to 46.5, so the 1-pixel pen covers exactly pixels 1 through 46 and
  // stays inside the image.
  painter.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 8, 8);

  // The envelope.
  const QRectF envelope(8, 15, 32, 22);
  painter.setPen(QPen(QColor(30, 60, 110), 1.2));
  painter.setBrush(QColor(250, 250, 245));
  painter.drawRect(envelope);
  QPainterPath flap;
  flap.moveTo(envelope.topLeft());
  // The flap's tip is at the envelope's centre, 11 below its top: (24, 26).
  flap.lineTo(envelope.center().x(), envelope.top() + 11);
  flap.lineTo(envelope.topRight());
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(flap);

  // The picture it carries: a sun over a green hill, in the envelope's corner.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 196, 40));
  // Centred at (33, 12) with radius 6, the sun spans y 6 to 18 and so crosses the envelope's top
  // edge at y = 15.
  painter.drawEllipse(QPointF(33, 12), 6, 6);
  QPainterPath hill;
  hill.moveTo(envelope.left() + 1, envelope.bottom() - 1);
  // The hill runs from x 9 to x 29 along y = 36 and bends toward (18, 25); closing the subpath
  // adds its straight base.
  hill.quadTo(envelope.left() + 10, envelope.bottom() - 12, envelope.left() + 20,
              envelope.bottom() - 1);
  hill.closeSubpath();
  painter.setBrush(QColor(70, 160, 70));
  painter.drawPath(hill);

  painter.end();
  return image;
}

QIcon AppIcon() { return QIcon(QPixmap::fromImage(AppIconImage())); }

}  // namespace zel::ui
