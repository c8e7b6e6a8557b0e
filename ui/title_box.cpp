#include "ui/title_box.h"

#include "link/gbk.h"
#include "ui/edit_box_look.h"

#include <QStringView>

namespace zel::ui {

std::optional<char32_t> FilterTitleChar(char32_t code) {
  if (code == 0) return 0;
  const QString character = QString::fromUcs4(&code, 1);
  if (!gbk::EncodeExact(character)) return 0;
  return std::nullopt;
}

QValidator::State TitleCharValidator::validate(QString& input, int& /*pos*/) const {
  for (char32_t code : QStringView(input).toUcs4()) {
    const std::optional<char32_t> verdict = FilterTitleChar(code);
    if (verdict && *verdict == 0) return Invalid;
  }
  return Acceptable;
}

TitleBox::TitleBox(QWidget* parent) : QLineEdit(parent) {
  setValidator(new TitleCharValidator(this));
  // The longest text a line edit holds; the title itself has no limit of its own.
  setMaxLength(32767);
  SetBlackOnWhite(this);
}

}  // namespace zel::ui
