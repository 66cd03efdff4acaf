// Where the game keeps each region, written out as the numbers it uses: the layout's own
// definitions derive from one another, so only literals here can tell when one moves.
#include "savefile/layout.h"

#include <gtest/gtest.h>

namespace osv {
namespace {

TEST(Layout, EveryRegionStandsAtTheGamesOffset) {
  const struct {
    const char* name;
    layout::Region region;
    std::int64_t offset;
    std::int64_t length;
  } cases[] = {
      {"character table", layout::kCharacterTable, 2660, 81 * 36},
      {"party", layout::kPartyBytes, 5687, 6},
      {"normal items", layout::kNormalItemSlots, 5760, 30 * 2},
      {"special items", layout::kSpecialItemSlots, 5820, 10},
      {"money", layout::kMoneyField, 5834, 4},
      {"hero name", layout::kHeroNameField, 6674, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.region.offset, c.offset) << c.name;
    EXPECT_EQ(c.region.length, c.length) << c.name;
  }
  EXPECT_EQ(layout::kMinimumFileSize, 6678);
}

TEST(Layout, RecordsStepThirtySixBytesAndAreThirtyThreeLong) {
  EXPECT_EQ(layout::kRecordSize, 33);
  const struct {
    int index;
    std::int32_t offset;
  } cases[] = {{0, 2660}, {1, 2696}, {2, 2732}, {40, 4100}, {80, 5540}};
  for (const auto& c : cases) EXPECT_EQ(layout::RecordOffset(c.index), c.offset) << c.index;
}

}  // namespace
}  // namespace osv
