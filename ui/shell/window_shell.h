// What the two skinned windows share: a frameless window cut to the union of some of its image
// controls, dragged by its own controls, with lengthened drop-down lists, web links and the hand
// cursor. Controls are designed in twips; a window gives their positions as fractional pixels and
// the shell narrows each edge to a whole pixel the way the save editor narrows every number.
#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <span>

#include "ui/shell/drop_down_list.h"

class QColor;
class QPixmap;
class QSize;
class QStyle;
class QWidget;

namespace osv {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kDesignDotsPerInch = 96.0;  // the resolution the designs were made at
inline constexpr double kTwipsPerPixel = kTwipsPerInch / kDesignDotsPerInch;

inline constexpr QPoint kHandHotSpot{5, 0};  // the cursor file's own; Qt does not read it

// A design rectangle in twips (left, top, width, height) as fractional pixels.
QRectF TwipsToPixels(const QRectF& twips);

// Whole-pixel rectangle of a fractional one: left, top, left + width and top + height are each
// narrowed with NarrowToInt32 (halves to even), the sums formed first. Throws Failure (Overflow)
// for an edge outside the 32-bit range.
QRect OutlineRect(const QRectF& pixels);

// Union of the whole-pixel rectangles, in order.
QRegion OutlineRegion(std::span<const QRectF> pixelRects);

// An image control of a window's outline and where its design puts it, in fractional pixels.
struct OutlineImage {
  QWidget* widget;  // may be null: the rectangle then only shapes the window
  QRectF designRect;
};

// Places each image at its whole-pixel rectangle and cuts the window to their union.
void ShapeWindow(QWidget& window, std::span<const OutlineImage> images);

// Cuts the window to the union of the images' current geometries.
void ShapeWindow(QWidget& window, std::span<QWidget* const> outlineImages);

// Frameless top-level window of a fixed size on a plain background colour that, each time it is
// shown, makes sure the toolkit knows where it stands.
void SetUpSkinnedWindow(QWidget& window, const QSize& size, const QColor& background);

// The application style both windows are meant for: the default style, except that combos drop
// their list below the field and honour maxVisibleItems instead of popping up screen-high.
// Hand it to QApplication::setStyle (which takes ownership) or to a single widget.
QStyle* CreateShellStyle();

// Lets the combo's field and its dropped list reach `reach` pixels together; the combo keeps its
// place, width and field height.
void SizeCombo(DropDownList& combo, int reach);

// True for a press that drags a window or follows a link: the left button, no other one held.
bool IsPlainLeftPress(Qt::MouseButton button, Qt::MouseButtons buttons);

// Asks the platform to move the widget's window with the mouse until the button is released;
// returns at once. False when the platform cannot (no window manager, offscreen, not shown).
bool DragWindow(QWidget& window);

// Receives the addresses OpenLink lets through.
using LinkOpener = std::function<void(const QUrl&)>;

// Replaces the opener (an empty one restores the system's default handler); returns the old one.
LinkOpener SetLinkOpener(LinkOpener opener);

// Opens an absolute http or https address with the opener; anything else is ignored. Whether the
// system managed to open it is not examined.
void OpenLink(const QString& address);

// Opens a local folder in the system's file manager, with the same opener.
void OpenFolder(const std::filesystem::path& folder);

// The banners' 32 × 32 monochrome hand cursor, from resources/hand.cur.
QCursor HandCursor();

// A cursor of the picture with the hand cursor's hot spot.
QCursor HandCursorFrom(const QPixmap& picture);

}  // namespace osv
