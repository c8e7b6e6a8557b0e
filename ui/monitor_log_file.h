#pragma once
// Saving the monitor's log to a file the operator chose.

#include <QString>

namespace zel::ui {

// Writes `text` as UTF-8 to `path`: into a temporary file beside it that
// replaces the target only once it is complete, so a failed save leaves the
// target as it was and no half-written file behind. Returns the empty string,
// or why it failed, in Chinese, naming the file or folder.
QString WriteLogFile(const QString& path, const QString& text);
// The same for text already in UTF-8.
QString WriteLogFile(const QString& path, const QByteArray& utf8);

}  // namespace zel::ui
