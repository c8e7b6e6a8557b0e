#pragma once
// Shows a quickly changing value at most once per screen frame. A picture
// stream changes the status line and the progress bar with every chunk,
// hundreds of times a second: painting each change cost more than writing
// the chunk, and no screen shows more than one change a frame. The first
// change after a quiet frame is shown at once; later ones within that frame
// are shown together when it ends, so the last value is always shown.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace zel::ui {

class FramePacer : public QObject {
 public:
  // A frame of a 60 Hz screen, rounded down.
  static constexpr int kFrameMs = 16;

  // `show` puts the current value on screen.
  explicit FramePacer(std::function<void()> show, QObject* parent = nullptr,
                      int frameMs = kFrameMs);

  // The value changed.
  void Changed();

 private:
  void Show();

  std::function<void()> show_;
  const int frameMs_;
  QElapsedTimer lastShown_;
  QTimer frameEnd_;
};

}  // namespace zel::ui
