#include "ui/monitor_box.h"

#include "link/gbk.h"
#include "ui/edit_box_look.h"

#include <QScrollBar>
#include <QTextCursor>

namespace zel::ui {

namespace {

// Plain text for the document: "\r\n" becomes one break. A lone "\r" or "\n"
// from the module also breaks the line (the document treats both as breaks).
QString ToDocumentText(const QByteArray& text) {
  QString shown = gbk::Decode(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

MonitorBox::MonitorBox(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Read-only, but the operator may still select and copy with mouse and keys.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No limit on the number of lines: the log is never trimmed.
  setMaximumBlockCount(0);
  SetBlackOnWhite(this);
  HideSelectionWhileUnfocused(this);
}

void MonitorBox::Append(const QByteArray& text) {
  if (text.isEmpty()) return;
  // A "\r\n" split over two appends is still one break: the "\r" already broke the line.
  const bool joinsBreak = bytes_.endsWith('\r') && text.startsWith('\n');
  bytes_ += text;
  const QString shown = ToDocumentText(joinsBreak ? text.mid(1) : text);

  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(shown);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void MonitorBox::Replace(const QByteArray& text) {
  bytes_ = text;
  setPlainText(ToDocumentText(text));
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

}  // namespace zel::ui
