/*
 * Paints a stretched picture from a ready-made copy of exactly the control's size and leaves every
 * other case to QLabel, whose own pixmap is set as well so that this fallback has something to
 * draw.
 */
#include "ui/shell/image_control.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace osv {

ImageControl::ImageControl(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImageControl::setPicture(const SkinPicture& picture, bool stretched) {
  // Only the address is kept, so the picture must outlive the control.
  picture_ = &picture;
  setPixmap(picture.pixmap());
  setScaledContents(stretched);
}

void ImageControl::paintEvent(QPaintEvent* event) {
  const int m = margin();
  const QRect area = contentsRect().adjusted(m, m, -m, -m);
  // At another device pixel ratio the area's size is not its size in device pixels, so QLabel does
  // the scaling.
  const SkinPicture* shown = picture_ != nullptr && hasScaledContents() && devicePixelRatio() == 1
                                 ? picture_->at(area.size())
                                 : nullptr;
  if (shown == nullptr) {
    QLabel::paintEvent(event);
    return;
  }
  // As QLabel draws a picture.
  QPainter painter(this);
  drawFrame(&painter);
  QPixmap pixmap = shown->pixmap();
  if (!isEnabled()) {
    QStyleOption option;
    option.initFrom(this);
    pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
  }
  style()->drawItemPixmap(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          pixmap);
}

}  // namespace osv
