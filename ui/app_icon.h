#pragma once
// The application's icon, drawn here rather than shipped as a file: a
// picture-message envelope on a blue tile, 48 × 48 at 32 bits per pixel.

#include <QIcon>
#include <QImage>

namespace zel::ui {

QImage AppIconImage();
QIcon AppIcon();

}  // namespace zel::ui
