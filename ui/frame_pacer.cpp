/*
 * Calls the show callback at most once per frame: Changed either shows at once or arms the
 * single-shot timer.
 */
#include "ui/frame_pacer.h"

namespace zel::ui {

FramePacer::FramePacer(std::function<void()> show, QObject* parent, int frameMs)
    : QObject(parent), show_(std::move(show)), frameMs_(frameMs) {
  frameEnd_.setSingleShot(true);
  connect(&frameEnd_, &QTimer::timeout, this, &FramePacer::Show);
}

void FramePacer::Changed() {
  if (frameEnd_.isActive()) return;  // shown when the frame ends
  // Before any show, lastShown_ is invalid and counts as a full frame. With 16 ms frames and 5 ms
  // elapsed, the timer waits 11.
  const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : frameMs_;
  if (since >= frameMs_) {
    Show();
    return;
  }
  frameEnd_.start(static_cast<int>(frameMs_ - since));
}

void FramePacer::Show() {
  lastShown_.start();
  show_();
}

}  // namespace zel::ui
