/*
 * Lays a dialog out as one column: the heading on top, the button row at the bottom and, between
 * them, the lists and text boxes that derived windows add. The constructor puts the button row in
 * last, and the Add methods rely on that to find their place. FitToContents measures what a box
 * holds at that moment and fixes its size, so it belongs after filling and again after any change.
 */
#include "ui/main/skinned_dialog.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>

#include "editor/window_layout.h"
#include "ui/shell/fonts.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"
#include "ui/shell/palette.h"

namespace osv {
namespace {

constexpr double kPoints = 10.5;  // the captions' size
constexpr int kMargin = 12;
// The save button's look: yellow and bold.
constexpr QColor kButtonColour{255, 255, 0};

const editor::Control& SaveList() {
  return editor::ControlNamed(editor::MainWindowLayout(), "cbSavedFiles");
}

// The screen's share a window of ours may take.
QSize Room(const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  const QSize available = screen ? screen->availableSize() : QSize(1024, 768);
  // Whole-number arithmetic: an available 1920x1080 gives 1728x864.
  return {available.width() * 9 / 10, available.height() * 8 / 10};
}

}  // namespace

SkinnedDialog::SkinnedDialog(const QString& title, const QString& heading, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setFont(SongFont(kPoints));
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, ToQColor(editor::MainWindowLayout().background));
  look.setColor(QPalette::WindowText, Qt::white);
  setPalette(look);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  auto* label = new QLabel(heading, this);
  label->setObjectName(QStringLiteral("heading"));
  label->setWordWrap(false);
  column_->addWidget(label);
  buttons_ = new QHBoxLayout();
  // The stretch comes first and takes the spare width, which pushes the buttons to the right.
  buttons_->addStretch();
  column_->addLayout(buttons_);
}

QListWidget* SkinnedDialog::AddList() {
  auto* list = new QListWidget(this);
  SetFieldColour(*list, ToQColor(SaveList().colour));
  // The last item is the button row, so this index is just above it: with heading and buttons
  // alone the list goes in at 1, the next box at 2, keeping the order of the calls.
  column_->insertWidget(column_->count() - 1, list);
  return list;
}

QPlainTextEdit* SkinnedDialog::AddText() {
  auto* text = new QPlainTextEdit(this);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  SetFieldColour(*text, ToQColor(SaveList().colour));
  column_->insertWidget(column_->count() - 1, text);
  return text;
}

LabelButton* SkinnedDialog::AddButton(const QString& caption) {
  auto* button = new LabelButton(caption, this);
  button->setFont(SongFont(kPoints, true));
  SetTextColour(*button, kButtonColour);
  button->setCursor(Qt::PointingHandCursor);
  buttons_->addSpacing(kMargin);
  buttons_->addWidget(button);
  return button;
}

void SkinnedDialog::FitToContents(QListWidget& list, int rows) {
  const QFontMetrics metrics(list.font());
  int widest = 0;
  for (int i = 0; i < list.count(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(list.item(i)->text()));
  }
  const QSize room = Room(list);
  const int frame = 2 * list.frameWidth() + 24;  // the frame and room for a scroll bar
  // An empty list still gets one row's height. `rows` must be at least 1, since std::clamp needs
  // its bounds in order.
  const int shown = std::clamp(list.count(), 1, rows);
  // With 30 entries, `rows` 12, a line spacing of 16 and a frame width of 1, the height is 12 * 16
  // + 26 = 218, unless half the room is less.
  list.setFixedSize(std::min(widest + frame, room.width()),
                    std::min(shown * metrics.lineSpacing() + frame, room.height() / 2));
}

void SkinnedDialog::FitToContents(QPlainTextEdit& text, int rows) {
  const QFontMetrics metrics(text.font());
  int widest = 0;
  int lines = 0;
  // Splitting an empty text yields one empty line, and a final newline counts as one more.
  for (const QString& line : text.toPlainText().split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
    ++lines;
  }
  const QSize room = Room(text);
  // The frame, the document's margins and room for a scroll bar.
  const int frame =
      2 * text.frameWidth() + 2 * static_cast<int>(text.document()->documentMargin()) + 24;
  const int shown = std::clamp(lines, 1, rows);
  text.setFixedSize(std::min(widest + frame, room.width()),
                    std::min(shown * metrics.lineSpacing() + frame, room.height() / 2));
}

}  // namespace osv
