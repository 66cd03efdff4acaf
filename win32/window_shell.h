// What the two skinned windows share on Windows: a frameless window cut to the union of some of
// its image rectangles, dragged by its own controls, with web links, the hand cursor and the
// labels the skin draws its texts with ("宋体", GB2312, transparent over the pictures).
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

namespace osv {

// A font's height in pixels at the 96 dots per inch the skin is drawn at.
int PointsToPixels(double points);

// "宋体" in the GB2312 character set. The caller owns the font.
HFONT CreateSongFont(double points, bool bold = false, bool underline = false);

// Cuts the window to the union of the rectangles: each one's region is merged into the outline
// and deleted; the outline then belongs to the window.
void ShapeWindow(HWND window, std::span<const RECT> rectangles);

// True for a press that drags a window or follows a link: the left button, no other one held
// (the key state of a WM_LBUTTONDOWN).
bool IsPlainLeftPress(WPARAM keys);

// Lets the system move the window with the mouse until the button is released.
void DragWindow(HWND window);

// Opens an absolute http or https address with the system's default handler; anything else is
// ignored. Whether the system managed is not examined.
void OpenLink(std::string_view address);

// The banners' hand cursor (resources/hand.cur, hot spot 5, 0), a resource of the program.
HCURSOR HandCursor();

// A text the window draws itself over its skin: transparent, one line, in its own colour.
struct SkinLabel {
  std::wstring text;
  RECT rect;
  COLORREF colour;
  HFONT font;
  int letterSpacing = 0;  // pixels added between characters
};

void DrawLabel(HDC dc, const SkinLabel& label);

}  // namespace osv
