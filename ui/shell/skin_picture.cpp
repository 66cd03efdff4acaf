/*
 * Presents compiled-in pixels as Qt images and finds the copy of a picture that has a given size.
 */
#include "ui/shell/skin_picture.h"

#include <algorithm>

namespace osv {

QImage SkinPicture::image() const {
  // Rows follow each other without gaps, so a width of 10 gives 10 × 4 = 40 bytes per line.
  return QImage(reinterpret_cast<const uchar*>(pixels), width, height,
                width * static_cast<qsizetype>(sizeof *pixels), format);
}

QPixmap SkinPicture::pixmap() const { return QPixmap::fromImage(image()); }

const SkinPicture* SkinPicture::at(QSize size) const {
  if (size == QSize(width, height)) return this;
  const auto found = std::find_if(stretches.begin(), stretches.end(), [size](const SkinPicture& s) {
    return size == QSize(s.width, s.height);
  });
  return found == stretches.end() ? nullptr : &*found;
}

}  // namespace osv
