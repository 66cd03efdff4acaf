/*
 * Turns mouse events into the button's signals, with leftPressed_ carrying a left press over to
 * its release.
 */
#include "ui/shell/label_button.h"

#include <QMouseEvent>

namespace osv {

LabelButton::LabelButton(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

void LabelButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftPressed_ = true;
  emit pressed(event->button(), event->buttons());
  event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = event->button() == Qt::LeftButton && leftPressed_ &&
                     rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) leftPressed_ = false;
  emit released(event->button());
  event->accept();
  // Comes last, when the flag is already cleared and the event accepted.
  if (click) emit clicked();
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // The release that follows finds no press, so it emits released but no second clicked.
  leftPressed_ = false;
  event->accept();
}

}  // namespace osv
