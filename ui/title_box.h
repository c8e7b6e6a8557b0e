#pragma once
// The title box: one line that scrolls sideways. Every character the
// operator types or pastes passes FilterTitleChar; the title goes to the
// module as GBK, so a character GBK cannot carry is kept out of the box
// rather than refused later by the send.

#include <QLineEdit>
#include <QValidator>
#include <optional>

namespace zel::ui {

// The title box's character hook. No verdict: the character is taken
// unchanged; 0: it is dropped. Control keys (Backspace and the like) never
// reach the text and so are not judged.
std::optional<char32_t> FilterTitleChar(char32_t code);

// Applies FilterTitleChar to every character of an edit, typed or pasted.
class TitleCharValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

class TitleBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit TitleBox(QWidget* parent = nullptr);
};

}  // namespace zel::ui
