#include "ui/shell/window_shell.h"

#include <QColor>
#include <QDesktopServices>
#include <QEvent>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

#include "savefile/conversions.h"
#include "ui/shell/skin_pictures.h"

namespace osv {
namespace {

void OpenWithSystem(const QUrl& url) { QDesktopServices::openUrl(url); }

LinkOpener& CurrentOpener() {
  static LinkOpener opener = OpenWithSystem;
  return opener;
}

class ShellStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Under a reparenting window manager the toolkit can take a frameless window's position from the
// notice of its reparenting, read while the manager's frame still stands at the screen's corner:
// the window then maps its dropped lists, its message boxes and the start of a drag from 0,0
// until the manager moves it. The widget itself still holds the place it asked for and stands
// at; once shown, the window is told that place again, which the manager answers with a notice
// of where the window really stands.
class PlaceKeeper : public QObject {
 public:
  explicit PlaceKeeper(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      handle_ = window_.windowHandle();
      if (handle_ != nullptr) handle_->installEventFilter(this);
    } else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
      handle_->removeEventFilter(this);
      handle_ = nullptr;
      if (window_.windowHandle()->position() != window_.pos()) {
        window_.windowHandle()->setPosition(window_.pos());
      }
    }
    return false;
  }

 private:
  QWidget& window_;
  QWindow* handle_ = nullptr;
};

}  // namespace

QRectF TwipsToPixels(const QRectF& twips) {
  return {twips.left() / kTwipsPerPixel, twips.top() / kTwipsPerPixel,
          twips.width() / kTwipsPerPixel, twips.height() / kTwipsPerPixel};
}

QRect OutlineRect(const QRectF& pixels) {
  const std::int32_t left = NarrowToInt32(pixels.left());
  const std::int32_t top = NarrowToInt32(pixels.top());
  const std::int32_t right = NarrowToInt32(pixels.left() + pixels.width());
  const std::int32_t bottom = NarrowToInt32(pixels.top() + pixels.height());
  return {QPoint(left, top), QSize(right - left, bottom - top)};
}

QRegion OutlineRegion(std::span<const QRectF> pixelRects) {
  QRegion outline;
  for (const QRectF& rect : pixelRects) outline = outline.united(OutlineRect(rect));
  return outline;
}

void ShapeWindow(QWidget& window, std::span<const OutlineImage> images) {
  std::vector<QRectF> rects;
  rects.reserve(images.size());
  for (const OutlineImage& image : images) {
    if (image.widget != nullptr) image.widget->setGeometry(OutlineRect(image.designRect));
    rects.push_back(image.designRect);
  }
  window.setMask(OutlineRegion(rects));
}

void ShapeWindow(QWidget& window, std::span<QWidget* const> outlineImages) {
  std::vector<QRectF> rects;
  rects.reserve(outlineImages.size());
  for (const QWidget* image : outlineImages) rects.emplace_back(image->geometry());
  window.setMask(OutlineRegion(rects));
}

void SetUpSkinnedWindow(QWidget& window, const QSize& size, const QColor& background) {
  // No translucent background: the mask already cuts the window, and translucency without a
  // compositor shows black on X11.
  window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window.setFixedSize(size);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, background);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  new PlaceKeeper(window);
}

QStyle* CreateShellStyle() { return new ShellStyle; }

void SizeCombo(DropDownList& combo, int reach) {
  // No row is under a pixel tall, so a row count of `reach` never stops the list short, whatever
  // the font.
  combo.setReach(reach);
  combo.setMaxVisibleItems(reach);
}

bool IsPlainLeftPress(Qt::MouseButton button, Qt::MouseButtons buttons) {
  return button == Qt::LeftButton && (buttons & ~Qt::MouseButtons(Qt::LeftButton)) == Qt::NoButton;
}

bool DragWindow(QWidget& window) {
  QWindow* handle = window.window()->windowHandle();
  return handle != nullptr && handle->startSystemMove();
}

LinkOpener SetLinkOpener(LinkOpener opener) {
  if (!opener) opener = OpenWithSystem;
  return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenLink(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme();  // QUrl lower-cases it
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return;
  CurrentOpener()(url);
}

void OpenFolder(const std::filesystem::path& folder) {
  CurrentOpener()(QUrl::fromLocalFile(QString::fromStdU16String(folder.u16string())));
}

QCursor HandCursor() { return HandCursorFrom(skin::kHandCursor.pixmap()); }

QCursor HandCursorFrom(const QPixmap& picture) {
  return QCursor(picture, kHandHotSpot.x(), kHandHotSpot.y());
}

}  // namespace osv
