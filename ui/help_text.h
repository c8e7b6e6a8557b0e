#pragma once
// The operating guide that the help button shows in the monitor.

#include <QByteArray>

namespace zel::ui {

// GBK, 1219 bytes, lines ending in "\r\n"; begins with an empty line.
const QByteArray& HelpText();

}  // namespace zel::ui
