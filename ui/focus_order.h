#pragma once
// The keyboard focus order: Tab goes forward and Shift+Tab back through the
// controls below, cyclically, skipping any that are hidden or disabled.

#include <array>

class QWidget;

namespace zel::ui {

inline constexpr std::array<const char*, 12> kFocusOrder = {
    "组合框_端口设置", "组合框_波特率设置", "按钮_开关",   "按钮_上传",
    "按钮_发送",       "编辑框_号码",       "编辑框_监测", "按钮_清空",
    "按钮_测试",       "按钮_临时波特率",   "按钮_帮助",   "编辑框_彩信标题",
};

// The control that Tab (forward) or Shift+Tab moves the focus to from the
// control that holds it now; null when no control of the order can take it.
//
// The window walks this order itself instead of relying on the toolkit's
// focus chain: an editable combo box's inner line edit sits elsewhere in
// that chain and would make Shift+Tab land on the wrong combo box.
QWidget* NextInFocusOrder(QWidget* window, bool forward);

}  // namespace zel::ui
