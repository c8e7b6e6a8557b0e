#pragma once
// The picture dialog of a front end without a window: the picture named on
// the command line, every time.

#include "mms/picture_chooser.h"

#include <QString>
#include <utility>

namespace zel::cli {

class FixedPicture : public PictureChooser {
 public:
  explicit FixedPicture(QString path) : path_(std::move(path)) {}
  std::optional<QString> Choose() override { return path_; }

 private:
  QString path_;
};

}  // namespace zel::cli
