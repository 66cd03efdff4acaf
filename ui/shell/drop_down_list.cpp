#include "ui/shell/drop_down_list.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFrame>
#include <QItemDelegate>
#include <QLayout>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>
#include <algorithm>

namespace osv {
namespace {

// Narrower than this and the characters of "宋体" at the windows' sizes run into each other.
constexpr int kMinimumStretch = 65;

// Rows of a dropped list. Song fonts draw "_" below their own descent, so rows as tall as the
// font cut it off; each row gets room for the deepest glyph, above and below alike since the text
// is centred.
class WholeGlyphRows : public QItemDelegate {
 public:
  using QItemDelegate::QItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(option.font);
    const int overhang =
        metrics.tightBoundingRect(QStringLiteral("_gjpqy")).bottom() + 1 - metrics.descent();
    if (overhang > 0) size.rheight() += 2 * overhang;
    return size;
  }
};

// Widens the combo's dropped list to its widest entry (the platform keeps it on the screen); the
// closed field keeps its width.
void FitDroppedListWidth(QComboBox& combo) {
  QAbstractItemView* list = combo.view();
  // Room for a scroll bar whether or not the list needs one: a short list is narrow anyway.
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  int wanted = list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar;
  // The list drops in a frame of its own.
  QWidget* popup = list->parentWidget();
  if (const auto* frame = qobject_cast<const QFrame*>(popup)) wanted += 2 * frame->frameWidth();
  if (const QLayout* layout = popup->layout()) {
    wanted += layout->contentsMargins().left() + layout->contentsMargins().right();
  }
  // A minimum width overrides the toolkit's own bound to the screen.
  popup->setMinimumWidth(std::min(wanted, combo.screen()->availableGeometry().width()));
}

}  // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  // The toolkit's default lets the wheel take the focus first, and so change an unfocused list.
  setFocusPolicy(Qt::StrongFocus);
}

void DropDownList::showPopup() {
  // Prepared here rather than when built: most lists are never opened, and their popup costs
  // time at start-up.
  if (dynamic_cast<WholeGlyphRows*>(itemDelegate()) == nullptr) {
    setItemDelegate(new WholeGlyphRows(this));
  }
  FitDroppedListWidth(*this);
  // The container the list drops in bounds its height.
  if (reach_ > 0) view()->parentWidget()->setMaximumHeight(std::max(0, reach_ - height()));
  QComboBox::showPopup();
}

void DropDownList::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

void DropDownList::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = placeholderText();
  }
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (!isEditable()) {
    // Styles draw the field as a button, lightened into a gradient. Inside its frame and up to the
    // arrow it gets the palette's colour itself, as a text box does.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    QRect inside = option.rect.adjusted(frame, frame, -frame, -frame);
    inside.setRight(style()
                        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                         this)
                        .left() -
                    1);
    painter.fillRect(inside, option.palette.button());
    // The label leaves a pixel free on either side.
    const QFont narrowed = NarrowedToFit(font(), option.currentText, field.width() - 2);
    painter.setFont(narrowed);
    option.currentText =
        QFontMetrics(narrowed).elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
  }
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QFont NarrowedToFit(const QFont& font, const QString& text, int width) {
  const int natural = QFontMetrics(font).horizontalAdvance(text);
  if (natural <= width || natural == 0) return font;
  QFont narrowed = font;
  // Smoothed like the neighbouring fields. Narrowed strokes that fall between pixels fade to the
  // grey of a hint, so they are held on whole pixels; a smaller size instead shrinks the digits
  // of a number into a smudge.
  narrowed.setHintingPreference(QFont::PreferFullHinting);
  // Glyph widths round per character, so the proportional guess may still be a little wide.
  for (int stretch = std::max(kMinimumStretch, width * QFont::Unstretched / natural);; --stretch) {
    narrowed.setStretch(stretch);
    if (stretch <= kMinimumStretch || QFontMetrics(narrowed).horizontalAdvance(text) <= width) {
      return narrowed;
    }
  }
}

}  // namespace osv
