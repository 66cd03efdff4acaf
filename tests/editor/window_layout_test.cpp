/*
 * Checks the editor's two window descriptions against fixed expectations. The outline images of
 * the main window are converted to pixels and compared edge by edge, and both window sizes are
 * compared directly. Names and tab order are then walked as sets, and the sheet boxes are looked
 * up by their built names to check their limits.
 */
#include "editor/window_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "savefile/sheet_fields.h"

namespace osv::editor {
namespace {

// The outline images' whole-pixel rectangles (left, top, right, bottom) as the design gives them;
// the fractional tops of imgURL(1) and imgURL(4) round to even.
struct OutlineCase {
  std::string_view name;
  int left, top, right, bottom;
};

constexpr OutlineCase kOutlines[] = {
    {"imgURL(0)", 12, 42, 100, 73},   {"imgURL(1)", 12, 84, 100, 115},
    {"imgURL(2)", 12, 126, 100, 158}, {"imgURL(3)", 12, 210, 100, 241},
    {"imgURL(4)", 12, 168, 100, 199}, {"imgURL(5)", 90, 33, 352, 256},
    {"imgURL(6)", 3, 264, 433, 290},  {"imgURL(7)", 3, 3, 529, 28},
    {"imgURL(8)", 357, 33, 532, 163}, {"imgURL(9)", 357, 168, 532, 256},
};

TEST(WindowLayout, OutlineTwipsGiveTheDesignedPixels) {
  for (const OutlineCase& expected : kOutlines) {
    const PixelRect pixels = ControlNamed(MainWindowLayout(), expected.name).place.Pixels();
    // A plain cast would cut the fraction off; nearbyint rounds to the nearest pixel and, in the
    // default rounding mode, takes halves to even: 2.5 gives 2 and 3.5 gives 4.
    const auto edge = [](double value) { return static_cast<int>(std::nearbyint(value)); };
    EXPECT_EQ(edge(pixels.left), expected.left) << expected.name;
    EXPECT_EQ(edge(pixels.top), expected.top) << expected.name;
    // The sum is rounded, not its two parts, so the fractions of left and width cannot add up to a
    // pixel of error.
    EXPECT_EQ(edge(pixels.left + pixels.width), expected.right) << expected.name;
    EXPECT_EQ(edge(pixels.top + pixels.height), expected.bottom) << expected.name;
  }
  const PixelRect main = MainWindowLayout().size.Pixels();
  EXPECT_EQ(main.width, 537);
  EXPECT_EQ(main.height, 297);
  const PixelRect items = ItemEditorLayout().size.Pixels();
  EXPECT_EQ(items.width, 534);
  EXPECT_EQ(items.height, 366);
}

TEST(WindowLayout, NamesAreUniqueAndTheTabOrderNamesControlsOnce) {
  for (const WindowLayout* window : {&MainWindowLayout(), &ItemEditorLayout()}) {
    std::set<std::string_view> names;
    for (const Control& control : window->controls) {
      // insert reports false for a name that is already in the set, which is how a duplicate
      // shows.
      EXPECT_TRUE(names.insert(control.name).second) << window->name << " " << control.name;
    }
    std::set<std::string_view> tabbed;
    for (const std::string_view name : window->tabOrder) {
      // A control may be missing from the tab order; a listed name must exist and may appear once.
      EXPECT_TRUE(names.contains(name)) << name;
      EXPECT_TRUE(tabbed.insert(name).second) << name;
    }
  }
  EXPECT_THROW(ControlNamed(MainWindowLayout(), "Label1(23)"), std::out_of_range);
}

TEST(WindowLayout, MagicBoxesTakeTwoDigitsAndTheWeaponLevelIsShownOnly) {
  for (int box = 0; box < kSheetBoxCount; ++box) {
    const Control& control = ControlNamed(MainWindowLayout(), ElementName("Text1", box));
    // A half-open range: the weapon level's box ends it and is not itself a magic box.
    const bool magic = box >= kMagicLeftBox && box < kWeaponLevelBox;
    EXPECT_EQ(control.maxLength, magic ? 2 : 0) << control.name;
    EXPECT_EQ(control.readOnly, box == kWeaponLevelBox) << control.name;
  }
}

}  // namespace
}  // namespace osv::editor
