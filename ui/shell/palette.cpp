/*
 * Changes a copy of the widget's palette and sets it back, so the roles not named here keep their
 * colours.
 */
#include "ui/shell/palette.h"

#include <QPalette>
#include <QWidget>

namespace osv {

void SetTextColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  widget.setPalette(palette);
}

void SetFieldColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, colour);
  // Styles may paint a combo with Button rather than Base.
  palette.setColor(QPalette::Button, colour);
  widget.setPalette(palette);
}

}  // namespace osv
