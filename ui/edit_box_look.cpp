#include "ui/edit_box_look.h"

#include <QPalette>
#include <QPlainTextEdit>

namespace zel::ui {

void SetBlackOnWhite(QWidget* box) {
  QPalette palette = box->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  box->setPalette(palette);
}

void HideSelectionWhileUnfocused(QPlainTextEdit* box) {
  // The text control paints the selection with the inactive colours whenever
  // it lacks the focus; making them the plain text colours hides it.
  // (A line edit needs nothing: it drops its selection when it loses the focus.)
  QPalette palette = box->palette();
  palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                   palette.brush(QPalette::Active, QPalette::Base));
  palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                   palette.brush(QPalette::Active, QPalette::Text));
  box->setPalette(palette);
}

}  // namespace zel::ui
