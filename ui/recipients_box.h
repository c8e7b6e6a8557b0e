#pragma once
// The recipients box: several lines, Enter starts a new one, and the operator
// can enter at most 300 characters (a line break counts as its two
// characters "\r\n", as the text is read).

#include <QPlainTextEdit>
#include <QString>

namespace zel::ui {

class RecipientsBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 300;

  explicit RecipientsBox(QWidget* parent = nullptr);

  // The text with "\r\n" line breaks, as the send reads it.
  QString TextWithCrLf() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many characters may still be entered in place of the selection.
  int Room() const;
};

}  // namespace zel::ui
