#include "ui/control_settings.h"

#include "ui/edit_box_look.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace zel::ui {

void ConfigureButton(QPushButton* button) {
  // No default button: Enter does nothing at the window's level.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
}

void ConfigureLabel(QLabel* label, bool multiLine) {
  label->setTextFormat(Qt::PlainText);
  label->setFrameShape(QFrame::NoFrame);
  label->setFocusPolicy(Qt::NoFocus);
  if (multiLine) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
  } else {
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
  }
}

void ConfigureGroupBox(QGroupBox* group) {
  group->setTitle(QString());
  group->setFlat(false);
  group->setCheckable(false);
  group->setFocusPolicy(Qt::NoFocus);
}

void ConfigureComboBox(QComboBox* combo, const QStringList& entries) {
  combo->setEditable(true);
  // Typed text is read as it stands; it never becomes an entry, and the
  // entries keep their order.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setDuplicatesEnabled(true);
  combo->addItems(entries);
  combo->setCurrentIndex(-1);
  combo->setFocusPolicy(Qt::StrongFocus);
  SetBlackOnWhite(combo);

  // The dropped-down list ends where the control would end at 160 pixels;
  // whatever does not fit scrolls.
  QAbstractItemView* list = combo->view();
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int listHeight = kDroppedComboHeight - combo->height();
  const int rowHeight = qMax(1, list->sizeHintForRow(0));
  combo->setMaxVisibleItems(qMax(1, listHeight / rowHeight));
  // The list's frame comes on top of its rows; the popup itself holds the line.
  list->window()->setMaximumHeight(listHeight);
}

}  // namespace zel::ui
