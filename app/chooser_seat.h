#pragma once
// The picture upload holds on to one chooser for its whole life; the seat
// lets that chooser be exchanged afterwards (tests choose files without the
// modal dialog).

#include "mms/picture_chooser.h"

namespace zel {

class ChooserSeat : public PictureChooser {
 public:
  explicit ChooserSeat(PictureChooser* chooser) : chooser_(chooser) {}
  void Seat(PictureChooser* chooser) { chooser_ = chooser; }
  PictureChooser* Seated() const { return chooser_; }

  std::optional<QString> Choose() override {
    return chooser_ ? chooser_->Choose() : std::nullopt;
  }

 private:
  PictureChooser* chooser_;
};

}  // namespace zel
