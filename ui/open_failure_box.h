#pragma once
// The box that says the port could not be opened: "串口打开失败", titled
// "信息：", with the error icon and one OK button, why it failed underneath.
// It has no owner window and blocks the whole application until dismissed.

#include <QString>

namespace zel::ui {

void ShowOpenFailureBox(const QString& reason);

}  // namespace zel::ui
