// The look of the main window's own small windows (the backup list, a comparison): the skin's
// background, its field colour for lists and text, its captions' font, sized to their contents.
#pragma once

#include <QDialog>

class QBoxLayout;
class QListWidget;
class QPlainTextEdit;

namespace osv {

class LabelButton;

class SkinnedDialog : public QDialog {
  Q_OBJECT

 public:
  SkinnedDialog(const QString& title, const QString& heading, QWidget* parent);

 protected:
  // A list or a text box in the skin's field colour, placed in the window's column.
  QListWidget* AddList();
  QPlainTextEdit* AddText();
  // A caption that acts when clicked, in the row of buttons at the bottom.
  LabelButton* AddButton(const QString& caption);
  // Makes `list` wide enough for its longest line and tall enough for up to `rows` lines, and
  // `text` wide enough for its longest; the screen bounds both.
  static void FitToContents(QListWidget& list, int rows);
  static void FitToContents(QPlainTextEdit& text, int rows);

 private:
  QBoxLayout* column_;
  QBoxLayout* buttons_;
};

}  // namespace osv
