#include "ui/upload_progress_bar.h"

#include "ui/frame_pacer.h"

#include <algorithm>

namespace zel::ui {

UploadProgressBar::UploadProgressBar(QWidget* parent) : QProgressBar(parent) {
  setOrientation(Qt::Horizontal);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
  // Updates come back on when the frame's change is shown: the bar is then
  // painted with the rest of the window.
  pacer_ = new FramePacer([this] { setUpdatesEnabled(true); }, this);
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
  // QProgressBar repaints at once, inside setValue, whenever the bar grows
  // by a block; with updates off it only takes the value.
  setUpdatesEnabled(false);
  // QProgressBar ignores values outside its range and turns a 0..0 range into
  // a busy indicator; the bar shows the position held within the range instead.
  if (maximum_ == 0) {
    setRange(0, 1);
    setValue(position_ > 0 ? 1 : 0);
  } else {
    setRange(0, maximum_);
    setValue(std::min(position_, maximum_));
  }
  pacer_->Changed();
}

}  // namespace zel::ui
