/*
 * Converts point sizes to pixels for fonts, cuts and drags windows, opens web links and draws
 * labels. The only state kept between calls is the cursor handle. DragWindow and OpenLink do not
 * look at the mouse buttons themselves, so a caller tests the press with IsPlainLeftPress first.
 */
#include "win32/window_shell.h"

#include <shellapi.h>

#include <cmath>

#include "editor/window_layout.h"
#include "win32/resource_ids.h"
#include "win32/wide_text.h"

namespace osv {
namespace {

constexpr double kDotsPerInch = 96;
constexpr double kPointsPerInch = 72;
// The system's move command with the caption hit-test code in its low bits: a move by the mouse.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;

}  // namespace

int PointsToPixels(double points) {
  // 9 points give 9 * 96 / 72 = 12 pixels; halves round away from zero.
  return static_cast<int>(std::lround(points * kDotsPerInch / kPointsPerInch));
}

HFONT CreateSongFont(double points, bool bold, bool underline) {
  // A negative height asks for the character height, as a point size means.
  return CreateFontW(-PointsToPixels(points), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                     underline ? TRUE : FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     Wide(editor::kFontFamily).c_str());
}

void ShapeWindow(HWND window, std::span<const RECT> rectangles) {
  // CombineRgn needs an existing destination region, so the union starts from an empty one.
  HRGN outline = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rectangles) {
    HRGN piece = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(outline, outline, piece, RGN_OR);
    DeleteObject(piece);
  }
  SetWindowRgn(window, outline, TRUE);
}

bool IsPlainLeftPress(WPARAM keys) { return (keys & (MK_RBUTTON | MK_MBUTTON)) == 0; }

void DragWindow(HWND window) {
  // The system's move loop needs the mouse, so any capture this thread holds goes first.
  ReleaseCapture();
  SendMessageW(window, WM_SYSCOMMAND, kMoveByCaption, 0);
}

void OpenLink(std::string_view address) {
  if (!address.starts_with("http://") && !address.starts_with("https://")) return;
  ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOW);
}

HCURSOR HandCursor() {
  static const HCURSOR cursor =
      static_cast<HCURSOR>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kHandCursorId),
                                      IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  return cursor;
}

void DrawLabel(HDC dc, const SkinLabel& label) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, label.colour);
  HGDIOBJ old = SelectObject(dc, label.font);
  SetTextCharacterExtra(dc, label.letterSpacing);
  RECT rect = label.rect;
  // With DT_NOCLIP the rectangle only places the text's top left corner; longer text runs past it.
  // DT_NOPREFIX keeps "&" literal.
  DrawTextW(dc, label.text.c_str(), static_cast<int>(label.text.size()), &rect,
            DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_LEFT | DT_TOP);
  SetTextCharacterExtra(dc, 0);
  SelectObject(dc, old);
}

}  // namespace osv
