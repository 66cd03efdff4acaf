#include "ui/main/typing_limit.h"

#include <QLineEdit>

namespace osv {

TypingLimit::TypingLimit(QLineEdit* edit, int maxCharacters)
    : QValidator(edit), edit_(edit), max_(maxCharacters) {
  // The edit already holds the changed text while it asks the validator, so the length before
  // the change is kept here: it follows every accepted change and every text set by the program.
  shownLength_ = edit->text().size();
  connect(edit, &QLineEdit::textChanged, this,
          [this](const QString& text) { shownLength_ = text.size(); });
  edit->setValidator(this);
}

void TypingLimit::SetText(const QString& text) {
  shownLength_ = text.size();
  edit_->setText(text);
}

QValidator::State TypingLimit::validate(QString& input, int& /*pos*/) const {
  // Shortening a text that the program set beyond the limit stays possible.
  const bool fits = input.size() <= max_ || input.size() <= shownLength_;
  return fits ? Acceptable : Invalid;
}

}  // namespace osv
