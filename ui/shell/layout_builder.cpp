/*
 * Turns a layout table into the child widgets of a window. BuildLayout lays down the background,
 * then makes each control, by the window's own maker where one has its name and by its kind
 * otherwise. Dress then applies the table's attributes, and the widget is recorded by name, which
 * the tab order needs once all controls exist. The converters between them turn the editor's
 * colours, texts, places and pictures into Qt's.
 */
#include "ui/shell/layout_builder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "ui/shell/drop_down_list.h"
#include "ui/shell/fonts.h"
#include "ui/shell/image_control.h"
#include "ui/shell/label_button.h"
#include "ui/shell/palette.h"
#include "ui/shell/skin_pictures.h"
#include "ui/shell/window_shell.h"

namespace osv {
namespace {

using editor::ControlKind;

QWidget* MakeOfKind(const editor::Control& control, QWidget* parent) {
  const QString caption = ToQString(control.caption);
  switch (control.kind) {
    case ControlKind::Image: return new ImageControl(parent);
    case ControlKind::Label: return new QLabel(caption, parent);
    case ControlKind::LabelButton: return new LabelButton(caption, parent);
    case ControlKind::TextBox: return new QLineEdit(parent);
    // Both kinds give the same class; Dress tells them apart with setEditable.
    case ControlKind::DropDown:
    case ControlKind::EditableCombo: return new DropDownList(parent);
    case ControlKind::ListBox: return new QListWidget(parent);
  }
  return nullptr;
}

// Finds out by casts what the widget can take, since a window's own maker may have returned a
// subclass of the usual class.
void Dress(QWidget& widget, const editor::Control& control) {
  widget.setObjectName(ToQString(control.name));
  // A size of 0 leaves the widget the font it inherits.
  if (control.font.points > 0) {
    QFont font = SongFont(control.font.points, control.font.bold, control.font.underline);
    if (control.font.letterSpacing != 0) {
      font.setLetterSpacing(QFont::AbsoluteSpacing, control.font.letterSpacing);
    }
    widget.setFont(font);
  }
  if (control.hasColour) {
    const QColor colour = ToQColor(control.colour);
    const bool isLabel =
        control.kind == ControlKind::Label || control.kind == ControlKind::LabelButton;
    if (isLabel) {
      SetTextColour(widget, colour);
    } else {
      SetFieldColour(widget, colour);
    }
  }
  if (!control.tooltip.empty()) widget.setToolTip(ToQString(control.tooltip));
  if (control.cursor == editor::Cursor::Hand) widget.setCursor(HandCursor());
  if (control.cursor == editor::Cursor::Move) widget.setCursor(Qt::SizeAllCursor);
  if (auto* image = dynamic_cast<ImageControl*>(&widget);
      image != nullptr && control.picture != editor::Picture::None) {
    image->setPicture(SkinPictureOf(control.picture), control.stretched);
  }
  if (auto* box = dynamic_cast<QLineEdit*>(&widget)) {
    // setMaxLength also cuts text that the program sets, so a control that limits typing only gets
    // no maximum here.
    if (control.maxLength > 0 && !control.limitsTypingOnly) box->setMaxLength(control.maxLength);
    box->setReadOnly(control.readOnly);
  }
  if (auto* combo = dynamic_cast<QComboBox*>(&widget)) {
    combo->setEditable(control.kind == ControlKind::EditableCombo);
  }
  if (auto* list = dynamic_cast<DropDownList*>(&widget); list != nullptr && control.dropReach > 0) {
    SizeCombo(*list, control.dropReach);
  }
  if (auto* label = dynamic_cast<QLabel*>(&widget); label != nullptr && control.boxed) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
  }
  if (control.kind != ControlKind::Image) {
    const QRect place = PixelPlace(control.place);
    // A place without width or height takes its size from the content. adjustSize measures with
    // the widget's font, so the font has to be set before this step.
    if (place.isEmpty()) {
      widget.adjustSize();
      widget.move(place.topLeft());
    } else {
      widget.setGeometry(place);
    }
  }
  if (control.hidden) widget.hide();
}

}  // namespace

QColor ToQColor(const editor::Colour& colour) { return {colour.red, colour.green, colour.blue}; }

// A view need not end in a null character, so its length goes along.
QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect PixelPlace(const editor::DesignRect& place) {
  const editor::PixelRect pixels = place.Pixels();
  return OutlineRect({pixels.left, pixels.top, pixels.width, pixels.height});
}

const SkinPicture& SkinPictureOf(editor::Picture picture) {
  using editor::Picture;
  switch (picture) {
    case Picture::MainBackground: return skin::kMainBackground;
    case Picture::Banner0: return skin::kBanner0;
    case Picture::Banner1: return skin::kBanner1;
    case Picture::Banner2: return skin::kBanner2;
    case Picture::Banner3: return skin::kBanner3;
    case Picture::Banner4: return skin::kBanner4;
    case Picture::PanelSheet: return skin::kPanelSheet;
    case Picture::StripBottom: return skin::kStripBottom;
    case Picture::StripTop: return skin::kStripTop;
    case Picture::PanelRunes: return skin::kPanelRunes;
    case Picture::ItemEditorBackground: return skin::kItemEditorBackground;
    case Picture::None: break;
  }
  // Dress tests for Picture::None before it asks, but BuildLayout does not: a layout has to name a
  // background picture.
  throw std::out_of_range("no skin picture");
}

BuiltControls BuildLayout(QWidget& window, const editor::WindowLayout& layout,
                          std::span<const ControlMaker> makers) {
  // Children stack in creation order: the background goes first, behind every control.
  auto* background = new ImageControl(&window);
  background->setPicture(SkinPictureOf(layout.backgroundPicture), layout.backgroundStretched);
  // Stretched, the background covers the layout's size; otherwise it keeps the picture's own, so a
  // 300 × 200 picture gets 300 × 200 whatever the window measures.
  background->setGeometry(layout.backgroundStretched
                              ? QRect(QPoint(0, 0), PixelPlace(layout.size).size())
                              : QRect(QPoint(0, 0), background->pixmap().size()));
  BuiltControls built;
  for (const editor::Control& control : layout.controls) {
    // The first maker with the control's name wins; the kind counts only when there is none.
    const auto own = std::find_if(makers.begin(), makers.end(), [&](const ControlMaker& maker) {
      return maker.name == control.name;
    });
    QWidget* widget = own != makers.end() ? own->make(&window) : MakeOfKind(control, &window);
    Dress(*widget, control);
    // Names must be unique within a table: Add keeps the first widget under a name, so Get would
    // not find a second one.
    built.Add(control.name, widget);
  }
  // Links each name to the one before it: a, b, c gives a to b, then b to c. Fewer than two names
  // link nothing, and a name that was not built throws std::out_of_range.
  for (std::size_t i = 1; i < layout.tabOrder.size(); ++i) {
    QWidget::setTabOrder(built.Get<QWidget>(layout.tabOrder[i - 1]),
                         built.Get<QWidget>(layout.tabOrder[i]));
  }
  return built;
}

}  // namespace osv
