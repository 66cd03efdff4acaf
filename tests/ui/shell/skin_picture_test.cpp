/*
 * Compares the pictures compiled into the program with the files they come from and with Qt's own
 * scaling. SourcePicture reads a file at test time as the reference for image() and pixmap().
 * Further tests check that a pixmap uses the compiled-in memory directly, and that at() finds a
 * picture's own size and its ready-made stretches but no other size.
 */
#include "ui/shell/skin_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <string>

#include "source_pictures.h"
#include "ui/shell/skin_pictures.h"

namespace osv {
namespace {

struct CompiledPicture {
  const SkinPicture& picture;
  const char* file;
  // An icon file holds several images, so kWindowIcon[1] is compared with image 1 of osvedit.ico.
  int index;  // the image's number in its file
};

const CompiledPicture kPictures[] = {
    {skin::kMainBackground, "main_background.jpg", 0},
    {skin::kBanner0, "banner0.jpg", 0},
    {skin::kBanner1, "banner1.gif", 0},
    {skin::kBanner2, "banner2.jpg", 0},
    {skin::kBanner3, "banner3.jpg", 0},
    {skin::kBanner4, "banner4.jpg", 0},
    {skin::kPanelSheet, "panel_sheet.jpg", 0},
    {skin::kStripBottom, "strip_bottom.jpg", 0},
    {skin::kStripTop, "strip_top.jpg", 0},
    {skin::kPanelRunes, "panel_runes.jpg", 0},
    {skin::kItemEditorBackground, "item_editor_background.jpg", 0},
    {skin::kWindowIcon[0], "osvedit.ico", 0},
    {skin::kWindowIcon[1], "osvedit.ico", 1},
    {skin::kHandCursor, "hand.cur", 0},
};

std::string Name(const CompiledPicture& c) {
  return c.file + std::string(" #") + std::to_string(c.index);
}

TEST(SkinPicture, HoldsThePixelsQtReadsFromTheFile) {
  for (const CompiledPicture& c : kPictures) {
    SCOPED_TRACE(Name(c));
    const QImage source = test::SourcePicture(c.file, c.index);
    // Stops at a file that cannot be read, before its null image is converted and compared.
    ASSERT_FALSE(source.isNull());
    const QImage compiled = c.picture.image();
    EXPECT_EQ(compiled.size(), source.size());
    // QImage treats images of different formats as unequal, so the source is first brought to the
    // compiled picture's format.
    EXPECT_EQ(compiled, source.convertToFormat(compiled.format()));
    // What a window shows: the file's picture as a pixmap makes it.
    EXPECT_EQ(c.picture.pixmap().toImage(), QPixmap::fromImage(source).toImage());
  }
}

TEST(SkinPicture, PixmapsShareTheCompiledInPixels) {
  for (const CompiledPicture& c : kPictures) {
    SCOPED_TRACE(Name(c));
    const QImage shown = c.picture.pixmap().toImage();
    EXPECT_EQ(shown.format(), c.picture.format);
    // Compares addresses, not contents: a copy made anywhere between the compiled array and the
    // pixmap would fail even with equal pixels.
    EXPECT_EQ(shown.constBits(), reinterpret_cast<const uchar*>(c.picture.pixels));
  }
}

TEST(SkinPicture, StretchesAreWhatQtsOwnScalingGives) {
  const struct {
    const SkinPicture& picture;
    QSize size;  // as the main window shows it
  } stretches[] = {
      {skin::kPanelSheet, {262, 223}},
      {skin::kStripBottom, {430, 26}},
      {skin::kStripTop, {526, 25}},
  };
  for (const auto& s : stretches) {
    SCOPED_TRACE(std::to_string(s.size.width()) + "x" + std::to_string(s.size.height()));
    const SkinPicture* stretch = s.picture.at(s.size);
    ASSERT_NE(stretch, nullptr);
    const QImage scaled = s.picture.pixmap().toImage().scaled(s.size, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation);
    // Both sides pass through QPixmap, so that a difference in image format alone cannot make them
    // unequal.
    EXPECT_EQ(QPixmap::fromImage(stretch->image()).toImage(), QPixmap::fromImage(scaled).toImage());
  }
}

TEST(SkinPicture, IsAtItsOwnSizeAndItsStretchesOnly) {
  const SkinPicture& sheet = skin::kPanelSheet;
  // The sheet's own height is 233 and its stretch's is 223: the first must return the picture
  // itself, the second a separate one.
  EXPECT_EQ(sheet.at({262, 233}), &sheet);
  ASSERT_NE(sheet.at({262, 223}), nullptr);
  EXPECT_EQ(sheet.at({262, 223})->image().size(), QSize(262, 223));
  // Width and height swapped must not match the stretch.
  EXPECT_EQ(sheet.at({223, 262}), nullptr);
  EXPECT_EQ(sheet.at({100, 100}), nullptr);
  EXPECT_EQ(skin::kBanner0.at({88, 31}), &skin::kBanner0);
  EXPECT_EQ(skin::kBanner0.at({88, 32}), nullptr);
}

}  // namespace
}  // namespace osv
