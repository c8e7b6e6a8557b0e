#pragma once
// Settings of the plain control kinds; the edit boxes, the progress bar and
// the hyperlink carry theirs in their own classes.

#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zel::ui {

// The height a combo box takes with its list dropped down.
inline constexpr int kDroppedComboHeight = 160;

void ConfigureButton(QPushButton* button);
void ConfigureLabel(QLabel* label, bool multiLine);
void ConfigureGroupBox(QGroupBox* group);
void ConfigureComboBox(QComboBox* combo, const QStringList& entries);

}  // namespace zel::ui
