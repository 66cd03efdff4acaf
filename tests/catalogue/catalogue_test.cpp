/*
 * Pins down the compiled-in item catalogue and the lookups built on it. Sample entries are
 * compared word for word, while loops over the whole list check numbering, field sizes, the
 * special range and repeated names. Positions matter as much as texts: other lists and the
 * category rows refer to entries by index, so an entry inserted or moved fails several of these
 * tests at once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/codepage.h"
#include "savefile/utf8.h"

namespace osv {
namespace {

// An entry opens with a key such as [1001]: two brackets and four hex digits, six bytes in UTF-8
// as in code page 936.
constexpr std::size_t kKeyLength = 6;
constexpr std::size_t kFirstSpecial = 121;
constexpr std::size_t kLastSpecial = 160;
const std::string kSpecialSuffix = "[特殊]";

// Measures the encoded form, not the UTF-8 one: 头巾 is 4 bytes in code page 936 but 6 in UTF-8.
std::size_t Bytes(const std::string& text) { return EncodeCp936(text).size(); }
std::string NameOf(const std::string& entry) { return entry.substr(kKeyLength); }

TEST(ItemCatalogue, QuotedEntriesAreExact) {
  const struct {
    std::size_t index;
    const char* text;
  } cases[] = {
      {0, "[1001]头巾"},
      {30, "[101F]雾的法衣"},
      {87, "[0901]草药"},
      {88, "[0902]特效药"},
      {117, "[091F]小鸡"},
      {122, "[0924]布[特殊]"},
      {125, "[0927]打火石[特殊]"},
      {126, "[0928]打火石[特殊]"},
      {160, "[094A]通行证[特殊]"},
      {161, "[094B]浴具"},
      {172, "[2001]火的封印球"},
      {278, "[3001]卷心菜籽"},
      {282, "[3005]小鸡"},
      {286, "[4001]失败的壶"},
      {336, "[5001]旧书\xEF\xBC\x91卷"},  // full-width digit one, U+FF11
      {402, "[6001]煎蛋"},
      {641, "[60F0]特制火海大菜"},
  };
  // Must be an ASSERT: the loop below indexes the list without a bounds check.
  ASSERT_EQ(ItemCatalogue().size(), kItemCount);
  for (const auto& c : cases) EXPECT_EQ(ItemCatalogue()[c.index], c.text) << "index " << c.index;
}

TEST(ItemCatalogue, BlocksAreContiguousWithGapFreeNumbers) {
  const struct {
    unsigned category;
    std::size_t first;
    std::size_t count;
  } blocks[] = {
      {0x10, 0, 87},   {0x09, 87, 85},  {0x20, 172, 106}, {0x30, 278, 8},
      {0x40, 286, 50}, {0x50, 336, 66}, {0x60, 402, 240},
  };
  // `next` is the index where the following block has to start, so a gap or an overlap between
  // blocks shows as a mismatch with `first`.
  std::size_t next = 0;
  std::set<std::string> keys;
  for (const auto& block : blocks) {
    EXPECT_EQ(block.first, next) << "block " << std::hex << block.category;
    // Numbers start at 1, so entry n of a block sits at first + n - 1. In block 0x20, n = 32 gives
    // the key [2020] at index 172 + 31 = 203.
    for (std::size_t n = 1; n <= block.count; ++n) {
      char key[16];
      std::snprintf(key, sizeof key, "[%02X%02X]", block.category, static_cast<unsigned>(n));
      const std::size_t index = block.first + n - 1;
      ASSERT_LT(index, ItemCatalogue().size());
      EXPECT_EQ(ItemCatalogue()[index].substr(0, kKeyLength), key) << "index " << index;
      // insert reports false for a key met before, which makes keys unique across the blocks and
      // not just within one.
      EXPECT_TRUE(keys.insert(ItemCatalogue()[index].substr(0, kKeyLength)).second)
          << "index " << index;
    }
    next = block.first + block.count;
  }
  // The last block ends at 402 + 240 = 642; equality with kItemCount shows that no entry lies
  // outside the blocks.
  EXPECT_EQ(next, kItemCount);
}

TEST(ItemCatalogue, EntriesFitTheItemFields) {
  for (std::size_t i = 0; i < ItemCatalogue().size(); ++i) {
    const std::string& entry = ItemCatalogue()[i];
    const std::string name = NameOf(entry);
    EXPECT_GE(Bytes(name), 2u) << "index " << i << ": " << entry;
    EXPECT_LE(Bytes(name), 16u) << "index " << i << ": " << entry;
    EXPECT_GE(CharacterCount(name), 1u) << "index " << i << ": " << entry;
    EXPECT_LE(CharacterCount(name), 9u) << "index " << i << ": " << entry;
    // The entry limits are the name limits plus the six bytes of the key: 2 + 6 = 8 and 16 + 6 =
    // 22.
    EXPECT_GE(Bytes(entry), 8u) << "index " << i << ": " << entry;
    EXPECT_LE(Bytes(entry), 22u) << "index " << i << ": " << entry;
    // A '?' is taken as the mark of a character that code page 936 lacks, so an entry with a
    // genuine question mark would fail as well.
    EXPECT_EQ(EncodeCp936(entry).find('?'), std::string::npos) << "index " << i << ": " << entry;
  }
}

TEST(ItemCatalogue, SpecialsAreExactlyTheSuffixedRange) {
  for (std::size_t i = 0; i < ItemCatalogue().size(); ++i) {
    const std::string& entry = ItemCatalogue()[i];
    const bool special = i >= kFirstSpecial && i <= kLastSpecial;
    std::string name = NameOf(entry);
    EXPECT_EQ(IsSpecialItem(entry), special) << "index " << i << ": " << entry;
    if (special) {
      // Stops the test before the subtractions below, which would wrap around for a name shorter
      // than the suffix.
      ASSERT_GT(name.size(), kSpecialSuffix.size()) << "index " << i;
      EXPECT_EQ(name.substr(name.size() - kSpecialSuffix.size()), kSpecialSuffix) << "index " << i;
      // With the suffix cut off, the bracket check below applies to special and ordinary names
      // alike.
      name.resize(name.size() - kSpecialSuffix.size());
    }
    EXPECT_EQ(name.find_first_of("[]"), std::string::npos) << "index " << i << ": " << entry;
  }
}

TEST(ItemCatalogue, NamesRepeatOnlyWhereTheGameRepeatsThem) {
  std::map<std::string, std::vector<std::string>> keysByName;
  for (const std::string& entry : ItemCatalogue())
    keysByName[NameOf(entry)].push_back(entry.substr(0, kKeyLength));
  // Keys are listed in catalogue order, since the vectors are filled in that order and compared
  // element by element.
  const std::map<std::string, std::vector<std::string>> expected{
      {"假的封印球",
       {"[2020]", "[2021]", "[2022]", "[2023]", "[2024]", "[2025]", "[2026]", "[205A]", "[205B]",
        "[2068]", "[2069]", "[206A]"}},
      {"小鸡", {"[091F]", "[3005]"}},
      {"打火石[特殊]", {"[0927]", "[0928]"}},
  };
  std::map<std::string, std::vector<std::string>> repeated;
  for (const auto& [name, keys] : keysByName) {
    if (keys.size() > 1) repeated.emplace(name, keys);
  }
  EXPECT_EQ(repeated, expected);
}

// The rows do not match the key blocks one to one: block 0x09, indices 87 to 171, is split into
// three rows at 87, 121 and 161, with the special items in the middle.
TEST(ItemCategory, RowsJumpToTheBlockStarts) {
  const std::pair<const char*, int> expected[] = {
      {"装备", 0},   {"一般1", 87}, {"特殊", 121}, {"一般2", 161}, {"封印球", 172},
      {"种植", 278}, {"交易", 286}, {"建设", 336}, {"回复", 402},
  };
  ASSERT_EQ(ItemCategory().size(), std::size(expected));
  for (std::size_t i = 0; i < ItemCategory().size(); ++i) {
    EXPECT_EQ(ItemCategory()[i].caption, expected[i].first) << "row " << i;
    EXPECT_EQ(ItemCategory()[i].firstIndex, expected[i].second) << "row " << i;
  }
}

// An index follows from the block start and the number: 0x23 is 35, so {0x09, 0x23} is 87 + 35 - 1
// = 121. The equipment block has 87 entries, so 0x58, which is 88, finds nothing.
TEST(FindItem, FindsTheFirstEntryWithTheKey) {
  const struct {
    ItemKey key;
    int index;
  } cases[] = {
      {{0x10, 0x01}, 0},   {{0x10, 0x0A}, 9},   {{0x09, 0x23}, 121},
      {{0x09, 0x28}, 126}, {{0x20, 0x20}, 203},  // first of the repeated placeholder names
      {{0x60, 0xF0}, 641}, {{0x09, 0x00}, -1},   // numbers start at 01
      {{0x10, 0x58}, -1},                        // one past the equipment block
      {{0x13, 0x01}, -1},                        // no such category
  };
  for (const auto& c : cases) EXPECT_EQ(FindItem(c.key), c.index) << c.key.Text();
}

TEST(ItemCatalogueKey, IsTheKeyThatBeginsEachEntryAndTheNameFollowsIt) {
  for (std::size_t i = 0; i < ItemCatalogue().size(); ++i) {
    ASSERT_EQ(ItemCatalogueKey(i).Text(), ItemCatalogue()[i].substr(0, kKeyLength)) << i;
    ASSERT_FALSE(ItemCatalogueName(i).empty()) << i;
    // Joining key and name must rebuild the entry exactly, so no byte may be lost or added between
    // them.
    ASSERT_EQ(ItemCatalogueKey(i).Text() + std::string(ItemCatalogueName(i)), ItemCatalogue()[i])
        << i;
  }
}

// The word counts without its brackets and without a key in front, so any text can be asked about,
// an empty one included.
TEST(IsSpecialItem, LooksForTheWholeWord) {
  const struct {
    const char* text;
    bool special;
  } cases[] = {
      {"[0928]打火石[特殊]", true},  {"特殊", true}, {"[0902]特效药", false},  // 特 alone
      {"[60F0]特制火海大菜", false}, {"殊", false},  {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSpecialItem(c.text), c.special) << "text \"" << c.text << "\"";
}

}  // namespace
}  // namespace osv
