// Makes a window's controls from its layout table: each control of its kind, named, placed,
// captioned, coloured and with its font, cursor and picture, in the table's order.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "editor/window_layout.h"

namespace osv {

struct SkinPicture;

QColor ToQColor(const editor::Colour& colour);
QString ToQString(std::string_view utf8);
// The control's place in whole pixels (its size may be 0 × 0: sized to its caption).
QRect PixelPlace(const editor::DesignRect& place);
const SkinPicture& SkinPictureOf(editor::Picture picture);

// The controls a window made, by name.
class BuiltControls {
 public:
  void Add(std::string_view name, QWidget* widget) { widgets_.emplace(std::string(name), widget); }
  // The control `name` as a `Widget`; throws std::out_of_range when there is none of that type.
  template <typename Widget>
  Widget* Get(std::string_view name) const {
    auto* widget = dynamic_cast<Widget*>(widgets_.at(std::string(name)));
    if (widget == nullptr) throw std::out_of_range("control of another kind: " + std::string(name));
    return widget;
  }

 private:
  std::map<std::string, QWidget*, std::less<>> widgets_;
};

// A window's own way to make one of its controls, by name (a list that chooses on arrow keys).
struct ControlMaker {
  std::string_view name;
  std::function<QWidget*(QWidget* parent)> make;
};

// Gives `window` its background picture and makes its controls; then sets its tab order.
// Image controls get their picture here, their place from the outline (ShapeWindow).
BuiltControls BuildLayout(QWidget& window, const editor::WindowLayout& layout,
                          std::span<const ControlMaker> makers = {});

}  // namespace osv
