/*
 * Finds a picture in a wanted size and draws it, copying opaque pixels straight to the device
 * context and blending translucent ones through a temporary bitmap.
 */
#include "win32/skin_picture.h"

namespace osv {

const SkinPicture* SkinPicture::at(int w, int h) const {
  if (w == width && h == height) return this;
  for (const SkinPicture& stretch : stretches) {
    if (stretch.width == w && stretch.height == h) return &stretch;
  }
  return nullptr;
}

void SkinPicture::Draw(HDC dc, int x, int y) const {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (!translucent) {
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    return;
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return;
  // Rows of 32-bit pixels need no padding, so one copy takes the whole picture: 10 by 5 pixels are
  // 200 bytes.
  CopyMemory(bits, pixels, static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height) * 4);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  // The constant alpha of 255 leaves the blending to each pixel's own alpha.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
  // A bitmap cannot be deleted while a device context holds it, so the old one goes back first.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

}  // namespace osv
