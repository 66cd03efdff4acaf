// The skin's pictures as the Windows program holds them: the build decodes the picture files of
// resources/ and compiles their pixels in (the generated win32/skin_pictures.h, osv::skin), the
// same pixels the Linux windows draw.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace osv {

struct SkinPicture {
  int width;
  int height;
  bool translucent;             // premultiplied alpha; otherwise the top byte is ignored
  const std::uint32_t* pixels;  // top row first, without padding: a 32-bit bitmap's layout
  // The same picture smooth-scaled, when the program was built, to the sizes a window stretches
  // it to.
  std::span<const SkinPicture> stretches;

  // The picture at `width` × `height`: itself, one of its stretches, or null when the build made
  // none.
  const SkinPicture* at(int w, int h) const;

  // Draws the picture with its top-left corner at x, y of `dc`, at its own size.
  void Draw(HDC dc, int x, int y) const;
};

}  // namespace osv
