/*
 * Signals before the list opens, so handlers can refresh its entries first.
 */
#include "ui/drop_down_box.h"

namespace zel::ui {

void DropDownBox::showPopup() {
  emit aboutToShowPopup();
  QComboBox::showPopup();
}

}  // namespace zel::ui
