#pragma once
// The picture dialog's stand-in: every call answers `next` (nothing: the
// operator cancels) and is counted.

#include "mms/picture_chooser.h"

#include <QString>
#include <optional>

namespace zel::test {

class FakeChooser : public PictureChooser {
 public:
  std::optional<QString> next;
  int calls = 0;
  std::optional<QString> Choose() override {
    ++calls;
    return next;
  }
};

}  // namespace zel::test
