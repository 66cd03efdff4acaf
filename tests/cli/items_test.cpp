// `osvtool items`: adding by key or name to the list the special test chooses, removing the
// first entry of a key, the list limits, and writes confined to the two item regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"
#include "savefile/layout.h"

namespace osv::cli::test {
namespace {

// The tests share one pattern: put a save with known item lists on disk, run `osvtool items`, then
// compare the whole file with bytes built by hand. ItemSave gives the starting lists and WithItems
// the lists a write should leave. The bytes outside the two regions are random, so a stray write
// there shows up as a difference.
class ItemsTest : public CliTest {
 protected:
  // Normal list [0901] [1005] [0901] (its second category byte not yet normalised), special
  // list [0924]; the bytes behind both lists random, as a game may leave them.
  Bytes ItemSave() const {
    Bytes save = RandomSave();
    // A normal slot is two bytes, number first and category second, so [1005] is stored as 05 10.
    // The pair of zeros ends the list after three entries; without it the random bytes behind
    // could read as further items.
    Put(save, layout::kNormalItemSlots.offset,
        Bytes{0x01, 0x09, 0x05, 0x10, 0x01, 0x03, 0x00, 0x00});
    Put(save, layout::kSpecialItemSlots.offset, Bytes{0x24, 0x00});
    return save;
  }

  // `save` with both item regions holding exactly these lists, zeros behind them.
  static Bytes WithItems(Bytes save, const Bytes& normalSlots, const Bytes& specialSlots) {
    // Both regions are built at full length because a write that changes one list also rewrites
    // the other and clears what lay behind it. The lists passed in must fit their regions:
    // std::copy does not check the room at its target.
    Bytes normal(static_cast<std::size_t>(layout::kNormalItemSlots.length), 0);
    Bytes special(static_cast<std::size_t>(layout::kSpecialItemSlots.length), 0);
    std::copy(normalSlots.begin(), normalSlots.end(), normal.begin());
    std::copy(specialSlots.begin(), specialSlots.end(), special.begin());
    Put(save, layout::kNormalItemSlots.offset, normal);
    Put(save, layout::kSpecialItemSlots.offset, special);
    return save;
  }
};

TEST_F(ItemsTest, AddsAndRemovesInTheOrderGiven) {
  // The normal list as any write leaves it: the third slot, 01 03 in ItemSave, comes back as 01 09
  // even where only the special list was edited.
  const Bytes existing{0x01, 0x09, 0x05, 0x10, 0x01, 0x09};
  // Options run from left to right. An added item goes to the end of its list, and a removal takes
  // the first entry of its key and closes the gap: [0901] [1005] [0901] without its first [0901]
  // is [1005] [0901].
  const struct {
    std::vector<std::string> options;
    Bytes normal;
    Bytes special;
  } cases[] = {
      {{"--add", "[0902]"}, {0x01, 0x09, 0x05, 0x10, 0x01, 0x09, 0x02, 0x09}, {0x24}},
      {{"--add", "[100a]"}, {0x01, 0x09, 0x05, 0x10, 0x01, 0x09, 0x0A, 0x10}, {0x24}},
      {{"--add", "草药"}, {0x01, 0x09, 0x05, 0x10, 0x01, 0x09, 0x01, 0x09}, {0x24}},
      // The special test picks the list: a special item goes to the special slots.
      {{"--add", "[094A]"}, existing, {0x24, 0x4A}},
      {{"--add", "打火石[特殊]"}, existing, {0x24, 0x27}},  // the first of two equal names
      {{"--add", "[0902]", "[0903]"},
       {0x01, 0x09, 0x05, 0x10, 0x01, 0x09, 0x02, 0x09, 0x03, 0x09},
       {0x24}},
      {{"--remove", "[0901]"}, {0x05, 0x10, 0x01, 0x09}, {0x24}},
      {{"--remove", "[0924]"}, existing, {}},
      {{"--remove", "[0901]", "--remove", "[0901]", "--remove", "[1005]"}, {}, {0x24}},
      {{"--remove", "[0924]", "--add", "[0924]", "--add", "[0924]"}, existing, {0x24, 0x24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    const Bytes before = ItemSave();
    const auto path = SavePath(before);
    std::vector<std::string> args{"items", path};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = Osvtool(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "已写入 " + path + ": 物品\n");
    EXPECT_EQ(FirstDifference(WithItems(before, c.normal, c.special), OnDisk(path)), "");
  }
}

TEST_F(ItemsTest, OperationsThatEndWithTheListsAsTheyWereWriteNothing) {
  // The list's element type is deduced from the first entry, which therefore names it; the other
  // braces convert to that type.
  for (const std::vector<std::string>& options : {
           std::vector<std::string>{"--add", "[0902]", "--remove", "[0902]"},
           {"--remove", "[0924]", "--add", "[0924]"},
           // The third slot's category 03 reads as 09: re-adding the key it shows keeps the byte.
           {"--remove", "[0901]", "--remove", "[1005]", "--remove", "[0901]", "--add", "[0901]",
            "--add", "[1005]", "--add", "[0901]"},
       }) {
    SCOPED_TRACE(Joined(options));
    const Bytes before = ItemSave();
    const auto path = SavePath(before);
    std::vector<std::string> args{"items", path};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult result = Osvtool(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, path + ": 给出的数值与存档相同, 没有写入\n");
    // The comparison is with the untouched save, not with WithItems: as nothing is written, the 03
    // in the third slot and the random bytes behind both lists must survive.
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
    EXPECT_EQ(BackupCount(), 0u);
  }
}

TEST_F(ItemsTest, RefusesUnknownItemsAndFullListsAndWritesNothing) {
  Bytes fullNormal = RandomSave();
  // All 30 slots are taken and no zero pair ends the list, so the region's length alone bounds it.
  // The special list is set empty below, which leaves the normal limit as the one that can refuse.
  for (int k = 0; k < layout::kNormalSlotCount; ++k) {
    Put(fullNormal, layout::kNormalItemSlots.offset + 2 * k, Bytes{0x01, 0x09});
  }
  Put(fullNormal, layout::kSpecialItemSlots.offset, Bytes{0x00});
  Bytes fullSpecial = RandomSave();
  Put(fullSpecial, layout::kNormalItemSlots.offset, Bytes{0x00, 0x00});
  for (int k = 0; k < layout::kSpecialSlotCount; ++k) {
    Put(fullSpecial, layout::kSpecialItemSlots.offset + k, Bytes{0x24});
  }
  // A later failure also undoes an earlier success: with [0902] then [1058] the first could be
  // added, yet the file must stay as it was.
  const struct {
    Bytes save;
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {ItemSave(), {"--add", "[1058]"}, "--add [1058]: 没有这个物品"},
      {ItemSave(), {"--add", "[0900]"}, "--add [0900]: 没有这个物品"},
      {ItemSave(), {"--add", "没有的东西"}, "--add 没有的东西: 没有这个物品"},
      {ItemSave(), {"--add", "草"}, "--add 草: 没有这个物品"},  // names match whole
      {ItemSave(), {"--remove", "[0902]"}, "--remove [0902]: 物品栏里没有这个物品"},
      {ItemSave(), {"--remove", "草药"}, "--remove 草药: 不是物品编号 ([CCNN])"},
      {ItemSave(), {"--add", "[0902]", "--add", "[1058]"}, "--add [1058]: 没有这个物品"},
      {ItemSave(), {"--add"}, "--add: 缺少数值"},
      {ItemSave(), {}, "items: 没有要修改的内容 (见 osvtool items --help)"},
      {fullNormal, {"--add", "[0902]"}, "--add [0902]: 普通物品最多30个"},
      {fullSpecial, {"--add", "[0925]"}, "--add [0925]: 特殊物品最多10个"},
      // Operations run in the order given: the removal behind comes too late.
      {fullNormal, {"--add", "[0902]", "--remove", "[0901]"}, "--add [0902]: 普通物品最多30个"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto path = SavePath(c.save);
    std::vector<std::string> args{"items", path};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = Osvtool(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("osvtool: ") + c.message + "\n");
    EXPECT_EQ(FirstDifference(c.save, OnDisk(path)), "");
    EXPECT_EQ(BackupCount(), 0u);
  }
}

TEST_F(ItemsTest, AFullListTakesAnItemAfterARemoval) {
  Bytes before = RandomSave();
  for (int k = 0; k < layout::kNormalSlotCount; ++k) {
    // The numbers run from 1 to 30, [6001] to [601E], so that each slot is distinct and a wrong
    // shift after the removal would show.
    Put(before, layout::kNormalItemSlots.offset + 2 * k,
        Bytes{static_cast<std::uint8_t>(k + 1), 0x60});
  }
  Put(before, layout::kSpecialItemSlots.offset, Bytes{0x00});
  const auto path = SavePath(before);
  ASSERT_EQ(Osvtool({"items", path, "--remove", "[6001]", "--add", "[0902]"}).status, 0);
  Bytes expected = before;
  // With [6001] gone the other 29 entries move down one slot: slot 0 now holds number 2 and slot
  // 28 holds number 30.
  for (int k = 0; k < layout::kNormalSlotCount - 1; ++k) {
    Put(expected, layout::kNormalItemSlots.offset + 2 * k,
        Bytes{static_cast<std::uint8_t>(k + 2), 0x60});
  }
  // The last slot, number 29 from zero, starts at 2 × 29 = 58 and takes the new item.
  Put(expected, layout::kNormalItemSlots.offset + 58, Bytes{0x02, 0x09});
  // The special list was empty before and still is, but the write clears the random bytes behind
  // its first zero.
  Put(expected, layout::kSpecialItemSlots.offset, Bytes(10, 0));
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

}  // namespace
}  // namespace osv::cli::test
