#pragma once
// The monitor: the log of the conversation with the module. It keeps the
// exact GBK bytes it was given next to what it shows, because module bytes
// that form no GBK character cannot be recovered from the decoded text.

#include <QByteArray>
#include <QPlainTextEdit>

namespace zel::ui {

class MonitorBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MonitorBox(QWidget* parent = nullptr);

  // Adds the text after the current content ("\r\n" is one line break), puts
  // the caret after it and scrolls the end into view. Not undoable.
  void Append(const QByteArray& text);
  // Replaces the whole content and shows it from its first line.
  void Replace(const QByteArray& text);
  // The content as GBK bytes, exactly as appended.
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

}  // namespace zel::ui
