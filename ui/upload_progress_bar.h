#pragma once
// The upload progress bar. Maximum and position are limited to 0..32767 when
// written; a position above the maximum shows a full bar, and the position
// reads back as it was written. The value changes at once (valueChanged);
// the bar is painted at most once a frame.

#include <QProgressBar>

namespace zel::ui {

class FramePacer;

class UploadProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  static constexpr int kLimit = 32767;

  explicit UploadProgressBar(QWidget* parent = nullptr);

  void SetMaximum(int value);
  void SetPosition(int value);
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }

 private:
  void ApplyToBar();

  FramePacer* pacer_ = nullptr;
  int maximum_ = 100;
  int position_ = 0;
};

}  // namespace zel::ui
