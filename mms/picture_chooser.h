#pragma once
// The picture dialog behind a seam, so tests choose a file without a modal dialog.

#include <QString>
#include <optional>

namespace zel {

class PictureChooser {
 public:
  virtual ~PictureChooser() = default;
  // The full path the operator confirmed, or nothing when cancelled.
  virtual std::optional<QString> Choose() = 0;
};

}  // namespace zel
