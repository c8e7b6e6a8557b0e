#include "ui/upload_progress_bar.h"

#include <algorithm>

namespace zel::ui {

UploadProgressBar::UploadProgressBar(QWidget* parent) : QProgressBar(parent) {
  setOrientation(Qt::Horizontal);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
  ApplyToBar();
}

void UploadProgressBar::SetMaximum(int value) {
  maximum_ = std::clamp(value, 0, kLimit);
  ApplyToBar();
}

void UploadProgressBar::SetPosition(int value) {
  position_ = std::clamp(value, 0, kLimit);
  ApplyToBar();
}

void UploadProgressBar::ApplyToBar() {
  // QProgressBar ignores values outside its range and turns a 0..0 range into
  // a busy indicator; the bar shows the position held within the range instead.
  if (maximum_ == 0) {
    setRange(0, 1);
    setValue(position_ > 0 ? 1 : 0);
    return;
  }
  setRange(0, maximum_);
  setValue(std::min(position_, maximum_));
}

}  // namespace zel::ui
