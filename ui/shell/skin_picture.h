// The skin's pictures as the program holds them. resources/ keeps them in the formats of the
// windows' design (JPEG, GIF, icon, cursor); the build reads them with Qt's own readers and
// compiles their pixels in (the generated ui/shell/skin_pictures.h, osv::skin), so that the
// program reads and decodes no picture at run time.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <cstdint>
#include <span>

namespace osv {

struct SkinPicture {
  int width;
  int height;
  QImage::Format format;        // the one a pixmap keeps, so that making one converts nothing
  const std::uint32_t* pixels;  // row by row, without padding
  // The same picture smooth-scaled, when the program was built, to the sizes a window stretches
  // it to: the pixels Qt's own scaling gives at run time.
  std::span<const SkinPicture> stretches;

  // Both share the compiled-in pixels instead of copying them.
  QImage image() const;
  QPixmap pixmap() const;

  // The picture at `size`: itself, one of its stretches, or null when the build made none.
  const SkinPicture* at(QSize size) const;
};

}  // namespace osv
