// A length limit on what the user types into a line edit, leaving text that the program sets
// whole: QLineEdit::setMaxLength would also cut the program's own longer texts. The program sets
// such text through SetText, so that the edit never holds text its validator calls invalid.
#pragma once

#include <QValidator>

class QLineEdit;

namespace osv {

class TypingLimit : public QValidator {
  Q_OBJECT

 public:
  // Installs itself on `edit`.
  TypingLimit(QLineEdit* edit, int maxCharacters);

  // Shows `text` whole, however long.
  void SetText(const QString& text);

  State validate(QString& input, int& pos) const override;
  int maxCharacters() const { return max_; }

 private:
  QLineEdit* edit_;
  int max_;
  qsizetype shownLength_ = 0;
};

}  // namespace osv
