/*
 * Keeps the operator's entry within kMaxLength characters, counting each line break as the two
 * characters "\r\n". Typed keys, input-method commits and pastes all check against Room, which
 * counts the current text without the selection the entry would replace. Keys that do not fit are
 * refused outright, while commits and pastes are cut to their longest head that fits.
 */
#include "ui/recipients_box.h"

#include "ui/edit_box_look.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace zel::ui {

namespace {

// Expects breaks already as "\n", which toPlainText gives.
QString WithCrLf(QString text) {
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

// Every line break the document may hold, as "\n".
QString PlainLines(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // QTextCursor::selectedText returns paragraph separators in place of newlines, so without this
  // the selection would be counted one character short per break.
  plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
  plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return plain;
}

// The longest head of `text` that takes at most `room` characters once its
// breaks are counted as "\r\n", without splitting a surrogate pair.
QString HeadWithin(const QString& text, int room) {
  int used = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    // A surrogate pair is costed and stepped over as one unit of 2. A high surrogate at the very
    // end counts as 1.
    qsizetype step = (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    int cost = text[end] == QLatin1Char('\n') ? 2 : static_cast<int>(step);
    // Example: "ab\ncd" with room 4 costs 1, 2, then 4, and "c" would make 5, so the result is
    // "ab\n".
    if (used + cost > room) break;
    used += cost;
    end += step;
  }
  return text.left(end);
}

}  // namespace

RecipientsBox::RecipientsBox(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetBlackOnWhite(this);
  HideSelectionWhileUnfocused(this);
}

QString RecipientsBox::TextWithCrLf() const { return WithCrLf(toPlainText()); }

int RecipientsBox::Room() const {
  const int length = static_cast<int>(TextWithCrLf().size());
  const int selected = static_cast<int>(WithCrLf(PlainLines(textCursor().selectedText())).size());
  // Example: 298 characters with 10 of them selected leaves room for 12.
  return kMaxLength - (length - selected);
}

void RecipientsBox::keyPressEvent(QKeyEvent* event) {
  const bool isBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  const bool isCharacter = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (isBreak || isCharacter) {
    const int needed = isBreak ? 2 : static_cast<int>(typed.size());
    if (needed > Room()) {
      event->accept();  // refused, and not passed on to the window either
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void RecipientsBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString allowed = HeadWithin(PlainLines(commit), Room());
  if (allowed.size() != commit.size()) {
    // Keeps the preedit and its attributes so composing goes on, and only the committed text is
    // cut.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(allowed, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
    event->accept();
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void RecipientsBox::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  // A paste is entered by the operator too: it is cut to what still fits.
  const QString allowed = HeadWithin(PlainLines(source->text()), Room());
  // insertPlainText replaces the selection, which Room has already left out of its count.
  if (!allowed.isEmpty()) insertPlainText(allowed);
}

}  // namespace zel::ui
