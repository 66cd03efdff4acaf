/*
 * Checks the helpers that give the program's windows their shape and behaviour. Two tables hold
 * the designed image rectangles in twips beside the whole pixels they must become; the outline
 * tests run the twips through TwipsToPixels and compare rectangles, regions and window masks with
 * the pixel column. The other tests cover the left-press rule, window dragging, link opening
 * through a replaceable opener, the drop length of combo lists and the hand cursor.
 */
#include "ui/shell/window_shell.h"

#include <gtest/gtest.h>

#include "combo_probe.h"
#include "source_pictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QStyle>
#include <QWidget>
#include <memory>
#include <vector>

#include "savefile/conversions.h"
#include "ui/shell/app_settings.h"

namespace osv {
namespace {

struct DesignedRect {
  const char* name;
  // Fifteen twips make a pixel: imgURL(0) has left 180 / 15 = 12 and right (180 + 1320) / 15 =
  // 100.
  QRectF twips;  // left, top, width, height
  QRect pixels;  // whole pixels, right and bottom excluded
};

// QRect built from two points includes the second one, hence the minus one: Edges(12, 42, 100, 73)
// is 88 wide and 31 high.
constexpr QRect Edges(int left, int top, int right, int bottom) {
  return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

// The ten outline images of the main window and the five of the item editor.
const DesignedRect kMainOutline[] = {
    {"imgURL(0)", {180, 630, 1320, 465}, Edges(12, 42, 100, 73)},
    {"imgURL(1)", {180, 1256, 1320, 465}, Edges(12, 84, 100, 115)},
    {"imgURL(2)", {180, 1890, 1320, 480}, Edges(12, 126, 100, 158)},
    {"imgURL(3)", {180, 3150, 1320, 465}, Edges(12, 210, 100, 241)},
    {"imgURL(4)", {180, 2523, 1320, 465}, Edges(12, 168, 100, 199)},
    {"imgURL(5)", {1350, 495, 3930, 3345}, Edges(90, 33, 352, 256)},
    {"imgURL(6)", {45, 3960, 6450, 390}, Edges(3, 264, 433, 290)},
    {"imgURL(7)", {45, 45, 7890, 375}, Edges(3, 3, 529, 28)},
    {"imgURL(8)", {5355, 495, 2625, 1950}, Edges(357, 33, 532, 163)},
    {"imgURL(9)", {5355, 2520, 2625, 1320}, Edges(357, 168, 532, 256)},
};
const DesignedRect kItemEditorOutline[] = {
    {"Image1(0)", {180, 135, 7620, 465}, Edges(12, 9, 520, 40)},
    {"Image1(1)", {630, 540, 240, 4830}, Edges(42, 36, 58, 358)},
    {"Image1(2)", {855, 1440, 1140, 420}, Edges(57, 96, 133, 124)},
    {"Image1(3)", {855, 4095, 1140, 420}, Edges(57, 273, 133, 301)},
    {"Image1(4)", {1980, 630, 5820, 4650}, Edges(132, 42, 520, 352)},
};

template <std::size_t N>
std::vector<QRectF> PixelRects(const DesignedRect (&design)[N]) {
  std::vector<QRectF> rects;
  // Fractions stay in: a top of 1256 twips becomes 83.73 pixels, and the rounding to whole pixels
  // is left to the code under test.
  for (const DesignedRect& d : design) rects.push_back(TwipsToPixels(d.twips));
  return rects;
}

template <std::size_t N>
QRegion ExpectedRegion(const DesignedRect (&design)[N]) {
  QRegion region;
  // Adds up the hand-written pixel column, so the expected region does not depend on OutlineRect.
  for (const DesignedRect& d : design) region += d.pixels;
  return region;
}

TEST(OutlineRect, GivesEveryDesignedImageItsPixels) {
  auto check = [](const DesignedRect& d) {
    EXPECT_EQ(OutlineRect(TwipsToPixels(d.twips)), d.pixels) << d.name;
  };
  for (const DesignedRect& d : kMainOutline) check(d);
  for (const DesignedRect& d : kItemEditorOutline) check(d);
}

// Left, top, right and bottom are each rounded on their own, with right and bottom summed first.
// For {0.4, 0.4, 0.4, 0.4} the right edge is 0.8 and becomes 1, where rounding the width alone
// would give 0. Halves go to the even number: 0.5 to 0, 1.5 to 2, 2.5 to 2, -1.5 to -2.
TEST(OutlineRect, NarrowsEachEdgeAfterSummingHalvesToEven) {
  const struct {
    QRectF pixels;
    QRect expected;
    const char* why;
  } cases[] = {
      {{0.5, 1.5, 2, 2}, Edges(0, 2, 2, 4), "halves go to the even neighbour"},
      {{2.5, 3.5, 1, 1}, Edges(2, 4, 4, 4), "right 3.5 rounds up, bottom 4.5 down"},
      {{0.4, 0.4, 0.4, 0.4}, Edges(0, 0, 1, 1), "edge 0.8 is summed before rounding"},
      {{0.6, 10.6, 0.6, 0.6}, Edges(1, 11, 1, 11), "1.2 rounds to 1: empty"},
      {{-1.5, -2.5, 3, 3}, Edges(-2, -2, 2, 0), "negative halves"},
      {{12, 83.7333, 88, 31}, Edges(12, 84, 100, 115), "a fractional top"},
  };
  for (const auto& c : cases) {
    const QRect rect = OutlineRect(c.pixels);
    EXPECT_EQ(rect.left(), c.expected.left()) << c.why;
    EXPECT_EQ(rect.top(), c.expected.top()) << c.why;
    // QRect::right() is one less than the excluded edge, so left plus width is compared; it also
    // holds for an empty rectangle.
    EXPECT_EQ(rect.left() + rect.width(), c.expected.left() + c.expected.width()) << c.why;
    EXPECT_EQ(rect.top() + rect.height(), c.expected.top() + c.expected.height()) << c.why;
  }
}

// A 32-bit int ends at about 2.147e9 either way. The first case goes over with its right edge, the
// second goes under with its left; both must throw instead of wrapping round.
TEST(OutlineRect, RefusesEdgesBeyondThirtyTwoBits) {
  EXPECT_THROW(OutlineRect({0, 0, 3e9, 1}), Failure);
  EXPECT_THROW(OutlineRect({-3e9, 0, 1, 1}), Failure);
}

TEST(OutlineRegion, IsTheUnionOfTheMainWindowsTenImages) {
  const QRegion outline = OutlineRegion(PixelRects(kMainOutline));
  EXPECT_EQ(outline, ExpectedRegion(kMainOutline));
  // Samples the gaps and borders directly: x = 354 falls between imgURL(5), which ends before 352,
  // and imgURL(8), which starts at 357.
  const struct {
    QPoint pixel;
    bool inside;
    const char* where;
  } pixels[] = {
      {{0, 0}, false, "corner"},
      {{50, 30}, false, "below the top strip, above the first banner"},
      {{95, 40}, true, "imgURL(5)"},
      {{50, 78}, false, "between imgURL(0) and imgURL(1)"},
      {{354, 100}, false, "between imgURL(5) and imgURL(8)"},
      {{536, 296}, false, "far corner"},
      {{528, 27}, true, "last pixel of imgURL(7)"},
      {{529, 27}, false, "right edge of imgURL(7), excluded"},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(outline.contains(p.pixel), p.inside)
        << p.where << " (" << p.pixel.x() << ", " << p.pixel.y() << ")";
  }
}

TEST(OutlineRegion, PlacesTheFractionalBannersOnWholeRows) {
  const QRegion outline = OutlineRegion(PixelRects(kMainOutline));
  // Bands between the neighbouring banners, so only imgURL(1) or imgURL(4) can cover a row.
  const struct {
    // Both ends are inclusive here: imgURL(1) has edges 84 and 115, so its rows are 84 to 114.
    int firstRow, lastRow, coveredFrom, coveredTo;
  } bands[] = {{74, 125, 84, 114}, {159, 209, 168, 198}};
  for (const auto& band : bands) {
    for (int y = band.firstRow; y <= band.lastRow; ++y) {
      const bool covered = y >= band.coveredFrom && y <= band.coveredTo;
      EXPECT_EQ(outline.contains(QPoint(12, y)), covered) << "row " << y << " left edge";
      // Column 89 is the last one before imgURL(5) starts at 90 and covers these rows whatever the
      // banners do.
      EXPECT_EQ(outline.contains(QPoint(89, y)), covered) << "row " << y << " short of imgURL(5)";
    }
  }
}

TEST(OutlineRegion, IsTheUnionOfTheItemEditorsFiveImages) {
  const QRegion outline = OutlineRegion(PixelRects(kItemEditorOutline));
  EXPECT_EQ(outline, ExpectedRegion(kItemEditorOutline));
  EXPECT_FALSE(outline.contains(QPoint(0, 0)));
  EXPECT_FALSE(outline.contains(QPoint(100, 200)));  // between Image1(2) and Image1(3)
  EXPECT_TRUE(outline.contains(QPoint(50, 357)));    // last row of Image1(1)
  EXPECT_FALSE(outline.contains(QPoint(50, 358)));
}

TEST(OutlineRegion, OfNoImagesIsEmpty) { EXPECT_TRUE(OutlineRegion({}).isEmpty()); }

TEST(ShapeWindow, PlacesTheImagesAndMasksTheWindowToThem) {
  QWidget window;
  window.resize(537, 297);
  std::vector<OutlineImage> images;
  for (const DesignedRect& d : kMainOutline) {
    // The window owns these widgets as its children and deletes them with itself.
    images.push_back({new QWidget(&window), TwipsToPixels(d.twips)});
  }
  // An entry without a widget has nothing to place but still counts for the mask, here even beyond
  // the window's width of 537.
  images.push_back({nullptr, {600, 0, 10, 10}});  // shapes without a widget
  ShapeWindow(window, images);
  // Runs over the design table, not over `images`, whose last entry has a null widget.
  for (std::size_t i = 0; i < std::size(kMainOutline); ++i) {
    EXPECT_EQ(images[i].widget->geometry(), kMainOutline[i].pixels) << kMainOutline[i].name;
  }
  EXPECT_EQ(window.mask(), ExpectedRegion(kMainOutline) + QRect(600, 0, 10, 10));
  window.show();
  // Showing the window creates its platform window; the mask must come through that unchanged.
  EXPECT_EQ(window.mask(), ExpectedRegion(kMainOutline) + QRect(600, 0, 10, 10));
}

TEST(ShapeWindow, MasksTheWindowToItsImagesGeometries) {
  QWidget window;
  window.resize(534, 366);
  std::vector<QWidget*> images;
  for (const DesignedRect& d : kItemEditorOutline) {
    images.push_back(new QWidget(&window));
    // This form of ShapeWindow takes the widgets as they stand, so their geometry has to be set
    // before the call.
    images.back()->setGeometry(d.pixels);
  }
  ShapeWindow(window, images);
  EXPECT_EQ(window.mask(), ExpectedRegion(kItemEditorOutline));
}

// The held set may lack the pressed button itself, so left with nothing held still counts. Any
// second button spoils it: left pressed while right is down does not.
TEST(IsPlainLeftPress, WantsTheLeftButtonAndNoOther) {
  const struct {
    Qt::MouseButton button;
    Qt::MouseButtons held;
    bool plain;
  } cases[] = {
      {Qt::LeftButton, Qt::LeftButton, true},
      {Qt::LeftButton, Qt::NoButton, true},
      {Qt::LeftButton, Qt::LeftButton | Qt::RightButton, false},
      {Qt::LeftButton, Qt::LeftButton | Qt::MiddleButton, false},
      {Qt::RightButton, Qt::RightButton, false},
      {Qt::RightButton, Qt::LeftButton | Qt::RightButton, false},
      {Qt::MiddleButton, Qt::MiddleButton, false},
      {Qt::BackButton, Qt::BackButton, false},
      {Qt::NoButton, Qt::LeftButton, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPlainLeftPress(c.button, c.held), c.plain)
        << "button " << c.button << ", held " << c.held.toInt();
  }
}

TEST(DragWindow, ReportsWhenThePlatformCannotMoveTheWindow) {
  QWidget window;
  auto* handle = new QWidget(&window);
  EXPECT_FALSE(DragWindow(*handle));  // never shown: no platform window
  window.show();
  // Offscreen has no window manager to run the move.
  if (QApplication::platformName() == u"offscreen") {
    EXPECT_FALSE(DragWindow(*handle));
  }
}

// Puts a recorder in the place of the program's link opener, so that OpenLink fills `opened_` and
// no browser starts.
class OpenLinkTest : public ::testing::Test {
 protected:
  OpenLinkTest() {
    previous_ = SetLinkOpener([this](const QUrl& url) { opened_.push_back(url); });
  }
  // The recorder refers to this fixture, so it must be gone before the fixture is. The
  // destructor's body runs while the members still exist.
  ~OpenLinkTest() override { SetLinkOpener(previous_); }

  std::vector<QUrl> opened_;

 private:
  LinkOpener previous_;
};

TEST_F(OpenLinkTest, RefusesAllButAbsoluteWebAddresses) {
  const char* refused[] = {
      "",
      "file:///etc/passwd",
      "FILE:///C:/Windows/notepad.exe",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      "ftp://example.com/",
      "/bbs/index.asp",
      "www.example.com",
      "example.com/bbs/index.asp",
      "http://",
      "https:example.com",
      "http://exa mple.com/",
  };
  for (const char* address : refused) {
    OpenLink(QString::fromUtf8(address));
    EXPECT_TRUE(opened_.empty()) << "opened \"" << address << "\"";
    // Cleared so that one address opened by mistake does not fail the ones after it too.
    opened_.clear();
  }
}

TEST_F(OpenLinkTest, OpensWebAddressesOnce) {
  const char* accepted[] = {
      "http://example.com",
      "https://www.example.org/bbs/index.asp",
      "HTTPS://Example.NET/a?b=1#c",
  };
  for (const char* address : accepted) {
    OpenLink(QString::fromUtf8(address));
    // Must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(opened_.size(), 1u) << address;
    EXPECT_EQ(opened_[0], QUrl(QString::fromUtf8(address))) << address;
    opened_.clear();
  }
}

TEST_F(OpenLinkTest, OpensEveryAddressTheBuildConfigures) {
  for (const char* address : settings::kBannerUrls) OpenLink(QString::fromUtf8(address));
  OpenLink(QString::fromUtf8(settings::kForumUrl));
  // One more for the forum's address. A configured address that OpenLink refuses would leave the
  // count short.
  EXPECT_EQ(opened_.size(), std::size(settings::kBannerUrls) + 1);
}

TEST_F(OpenLinkTest, EmptyOpenerRestoresTheSystemsOwn) {
  // Setting an opener returns the one it replaces. This call hands back the recorder and puts the
  // system's own in place; the next one swaps them again, so the system's opener can be examined
  // without being run.
  const LinkOpener recorder = SetLinkOpener({});
  const LinkOpener system = SetLinkOpener(recorder);
  EXPECT_TRUE(static_cast<bool>(system));
  OpenLink(QStringLiteral("https://example.com/"));
  // Proves that the recorder is back at work after the two swaps.
  EXPECT_EQ(opened_.size(), 1u);
}

// Sets up two lists of 200 entries, far more than fit, in one window; the tests pass just one of
// them to SizeCombo, and the other shows what the toolkit does by itself.
class SizeComboTest : public ::testing::Test {
 protected:
  // Pixels from the top of the closed box to the bottom of its open list.
  static constexpr int kReach = 500;

  SizeComboTest() : sized_(new DropDownList(&window_)), unsized_(new QComboBox(&window_)) {
    window_.setGeometry(0, 0, 537, 297);
    for (QComboBox* combo : {static_cast<QComboBox*>(sized_), unsized_}) {
      for (int i = 0; i < 200; ++i) combo->addItem(QString::number(i));
    }
    sized_->setGeometry(156, 128, 89, 20);
    unsized_->setGeometry(260, 128, 89, 20);
  }

  int ListHeight(QComboBox& combo) {
    combo.showPopup();
    // The view sits in a popup container whose height includes its frame, and that is what takes
    // up room on the screen. It is read while the popup is open, once it has been given its size.
    const int height = combo.view()->parentWidget()->height();
    combo.hidePopup();
    return height;
  }

  // Declared before the combos because their initializers take it as parent; as their parent it
  // also deletes them.
  QWidget window_;
  DropDownList* sized_;
  QComboBox* unsized_;
};

TEST_F(SizeComboTest, ListDropsAsFarAsTheReachAllows) {
  std::unique_ptr<QStyle> style(CreateShellStyle());
  sized_->setStyle(style.get());
  unsized_->setStyle(style.get());
  SizeCombo(*sized_, kReach);
  window_.show();
  EXPECT_EQ(sized_->geometry(), QRect(156, 128, 89, 20));
  const int rowHeight = sized_->view()->sizeHintForRow(0);
  ASSERT_GT(rowHeight, 0);
  const int reach = sized_->height() + ListHeight(*sized_);
  EXPECT_LE(reach, kReach);
  // Together with the limit above, this means that no further row would fit: with rows of 20
  // pixels the reach must lie between 481 and 500.
  EXPECT_GT(reach, kReach - rowHeight);
  EXPECT_GT(test::VisibleEntries(*sized_), test::VisibleEntries(*unsized_));
  EXPECT_EQ(test::VisibleEntries(*unsized_), 10);  // the toolkit's default
}

// No shell style is set here, so the list opens as the default style wants. The limit must still
// hold, but filling it to the last row is not asked for.
TEST_F(SizeComboTest, ReachHoldsInAStyleThatPopsListsUp) {
  SizeCombo(*sized_, kReach);
  window_.show();
  EXPECT_LE(sized_->height() + ListHeight(*sized_), kReach);
  EXPECT_GT(test::VisibleEntries(*sized_), 10);
}

// The reach is a limit and not a height to fill: three entries give three visible rows, and the
// popup stays lower than ten.
TEST_F(SizeComboTest, ShortListsStayShort) {
  std::unique_ptr<QStyle> style(CreateShellStyle());
  sized_->setStyle(style.get());
  sized_->clear();
  sized_->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  SizeCombo(*sized_, kReach);
  window_.show();
  EXPECT_EQ(test::VisibleEntries(*sized_), 3);
  EXPECT_LT(ListHeight(*sized_), 10 * sized_->view()->sizeHintForRow(0));
}

// A pixmap has no hot spot, and QCursor would take the centre, (16, 16) here, if none were given.
// So (5, 0) has to come from HandCursorFrom.
TEST(HandCursor, CarriesTheHotSpotQtDoesNotRead) {
  QPixmap picture(32, 32);
  picture.fill(Qt::black);
  const QCursor cursor = HandCursorFrom(picture);
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(5, 0));
}

TEST(HandCursor, IsTheMonochromeResource) {
  const QCursor cursor = HandCursor();
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(5, 0));
  // This format keeps colours not multiplied by alpha, so the pixels below compare directly with
  // qRgb values.
  const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image, test::SourcePicture("hand.cur").convertToFormat(QImage::Format_ARGB32));
  int drawn = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb pixel = image.pixel(x, y);
      // A fully transparent pixel is not seen, so its colour does not matter.
      if (qAlpha(pixel) == 0) continue;
      ++drawn;
      // qRgb sets alpha to 255, so a half-transparent black or white pixel fails as well.
      EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
          << "pixel " << x << ", " << y << " is neither black nor white";
    }
  }
  // A wholly transparent image would skip every pixel above and pass unnoticed.
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace osv
