#pragma once
// The picture upload holds on to one chooser for its whole life; the seat
// starts with the window's picture dialog and lets another chooser take its
// place afterwards (tests choose files without the modal dialog). It is also
// the one place where the dialog meets the PictureChooser seam, so the
// window's library needs nothing from mms/.

#include "mms/picture_chooser.h"
#include "ui/picture_file_dialog.h"

namespace zel {

class ChooserSeat : public PictureChooser {
 public:
  explicit ChooserSeat(ui::PictureFileDialog* dialog) : dialog_(dialog) {}
  // From now on `chooser` answers; nothing restores the window's dialog.
  void Seat(PictureChooser* chooser) {
    chooser_ = chooser;
    dialog_ = nullptr;
  }

  std::optional<QString> Choose() override {
    if (dialog_) return dialog_->Choose();
    return chooser_ ? chooser_->Choose() : std::nullopt;
  }

 private:
  ui::PictureFileDialog* dialog_;
  PictureChooser* chooser_ = nullptr;
};

}  // namespace zel
