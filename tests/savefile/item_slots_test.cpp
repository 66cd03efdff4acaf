/*
 * Checks how item entries travel between the two item regions of a save and the two lists of an
 * Inventory. The tests build a save as raw bytes, put it on disk, read it with GetItemData, write
 * it back with PutItemData and compare the file byte for byte with an expectation built by
 * AfterSave. Entry texts such as [0901] stand for keys on the list side, Slot pairs and single
 * bytes for the file side. The file tests share a fixture whose Load must run before anything is
 * read or written; the last test works on an Inventory in memory alone.
 */
#include "savefile/item_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "savefile/seen_bytes.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;
using test::SameBytes;

constexpr auto kNormal = layout::kNormalItemSlots;
constexpr auto kSpecial = layout::kSpecialItemSlots;
constexpr std::size_t kMaxNormal = Inventory::kMaxNormal;
constexpr std::size_t kMaxSpecial = Inventory::kMaxSpecial;
constexpr std::uint8_t kFiller = 0xEE;  // stands outside the regions, so a stray access shows
const std::string kMark(UnrecognisedMark);

// The key an entry text begins with.
ItemKey KeyOf(const std::string& entry) {
  // Only the bracketed prefix is parsed, so "[0901]" and "[0901]草药" give the same key and a name
  // in the argument is there for the reader. A bad text is reported with EXPECT because ASSERT
  // cannot be used in a function that returns a value; the caller then goes on with a default key.
  const auto key = ParseItemKey(entry.substr(0, ItemKey::kTextLength));
  EXPECT_TRUE(key.has_value()) << entry;
  return key.value_or(ItemKey{});
}

std::vector<ItemKey> KeysOf(const std::vector<std::string>& entries) {
  std::vector<ItemKey> keys;
  for (const std::string& entry : entries) keys.push_back(KeyOf(entry));
  return keys;
}

// The texts a list shows for `keys`.
std::vector<std::string> Shown(const std::vector<ItemKey>& keys) {
  std::vector<std::string> texts;
  for (const ItemKey key : keys) texts.push_back(ItemEntryText(key));
  return texts;
}

// Two lists as they are shown.
struct ShownLists {
  std::vector<std::string> normal;
  std::vector<std::string> special;
};

// The two bytes of a normal slot in file order, number first. The entry text puts the category
// first, so {0x01, 0x09} is shown as [0901].
struct Slot {
  std::uint8_t number;
  std::uint8_t category;
};

std::size_t At(std::int64_t offset) { return static_cast<std::size_t>(offset); }

// A save of the minimum size: filler everywhere, both regions zero.
Bytes BlankSave() {
  // The minimum size, 6678, lies behind both regions (5760 to 5819 and 5820 to 5829), so the fills
  // below stay inside the vector.
  Bytes bytes(At(layout::kMinimumFileSize), kFiller);
  std::fill_n(bytes.begin() + kNormal.offset, kNormal.length, std::uint8_t{0});
  std::fill_n(bytes.begin() + kSpecial.offset, kSpecial.length, std::uint8_t{0});
  return bytes;
}

// Writes just the slots given and leaves the rest of each region as it was, so callers clear the
// regions first or rely on what is there. The lists must fit: a 31st normal slot would land at
// 5820, the first special byte.
void PutSlots(Bytes& bytes, const std::vector<Slot>& normal, const Bytes& special) {
  for (std::size_t i = 0; i < normal.size(); ++i) {
    // Slot i starts at 5760 + 2 * i, so slot 1 fills bytes 5762 and 5763.
    bytes[At(kNormal.offset) + 2 * i] = normal[i].number;
    bytes[At(kNormal.offset) + 2 * i + 1] = normal[i].category;
  }
  std::copy(special.begin(), special.end(), bytes.begin() + kSpecial.offset);
}

// `before` as a save of these slots must leave it: both regions zero behind the slots.
Bytes AfterSave(Bytes before, const std::vector<Slot>& normal, const Bytes& special) {
  // The regions are cleared before the slots go in; the other way round would wipe them. `before`
  // is a copy, so the caller's bytes stay usable for further comparisons.
  std::fill_n(before.begin() + kNormal.offset, kNormal.length, std::uint8_t{0});
  std::fill_n(before.begin() + kSpecial.offset, kSpecial.length, std::uint8_t{0});
  PutSlots(before, normal, special);
  return before;
}

// A save on disk, held open through the handle the way the item editor holds it.
class ItemSlotsTest : public test::TempDirTest {
 protected:
  void TearDown() override {
    // Closed first, so the handle is no longer open on the save when the base class tears down.
    file_.Close();
    TempDirTest::TearDown();
  }

  // May be called repeatedly within one test: the previous handle is closed before the next save
  // is written.
  void Load(const Bytes& bytes) {
    file_.Close();
    path_ = WriteSave(bytes);
    file_.Open(path_);
  }

  // Reads by path and not through file_, so the comparison covers what has reached the file while
  // the handle is still open.
  Bytes OnDisk() const { return test::ReadFileBytes(path_); }

  SaveFile file_{openSave};
  std::filesystem::path path_;
};

using ItemSlotsRead = ItemSlotsTest;
using ItemSlotsWrite = ItemSlotsTest;
using ItemSlotsRoundTrip = ItemSlotsTest;

TEST_F(ItemSlotsRead, ZeroRegionsGiveEmptyLists) {
  Load(BlankSave());
  EXPECT_EQ(GetItemData(file_), Inventory{});
}

TEST_F(ItemSlotsRead, ListsEndAtTheirFirstUnusedSlot) {
  // A normal list ends at category 0, a special list at number 0. So {0x05, 0x00} ends the normal
  // list at once although a valid slot follows, while {0x00, 0x10} is an entry, [1000].
  const struct {
    const char* name;
    std::vector<Slot> normal;
    Bytes special;
    ShownLists expected;
  } cases[] = {
      {"category 0 ends the list whatever the number", {{0x05, 0x00}, {0x01, 0x09}}, {}, {}},
      {"number 0 does not end the list",
       {{0x00, 0x10}, {0x01, 0x09}},
       {},
       {{"[1000]" + kMark, "[0901]草药"}, {}}},
      {"slots behind the end are not taken",
       {{0x01, 0x09}, {0x07, 0x00}, {0x02, 0x09}},
       {0x01, 0x00, 0x24},
       {{"[0901]草药"}, {"[0901]草药"}}},
      {"a zero first special byte", {{0x02, 0x09}}, {0x00, 0x24}, {{"[0902]特效药"}, {}}},
      {"special list read after an empty normal list",
       {},
       {0x24, 0xFF},
       {{}, {"[0924]布[特殊]", "[09FF]" + kMark}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes save = BlankSave();
    PutSlots(save, c.normal, c.special);
    Load(save);
    const Inventory read = GetItemData(file_);
    EXPECT_EQ(Shown(read.normal), c.expected.normal);
    EXPECT_EQ(Shown(read.special), c.expected.special);
  }
}

TEST_F(ItemSlotsRead, FullRegionsAreReadToTheirEndAndNoFurther) {
  std::vector<Slot> normal;
  // Numbers run from 0x01 to 0x1E and the special bytes from 0x24 to 0x2D. None of them, nor the
  // category 0x09, is zero, so only the regions' capacity can stop the reader.
  for (std::size_t i = 0; i < kMaxNormal; ++i) normal.push_back({std::uint8_t(i + 1), 0x09});
  Bytes special;
  for (std::size_t j = 0; j < kMaxSpecial; ++j) special.push_back(std::uint8_t(0x24 + j));
  Bytes save = BlankSave();
  PutSlots(save, normal, special);
  // Taken for a 31st normal slot, the first special bytes would read as [2024]; the filler
  // behind the special region would be an 11th special entry.
  ASSERT_EQ(save[At(kSpecial.end())], kFiller);
  Load(save);

  const Inventory read = GetItemData(file_);
  ASSERT_EQ(read.normal.size(), kMaxNormal);
  ASSERT_EQ(read.special.size(), kMaxSpecial);
  EXPECT_EQ(ItemEntryText(read.normal.front()), "[0901]草药");
  EXPECT_EQ(ItemEntryText(read.normal.back()), "[091E]砂糖");
  EXPECT_EQ(ItemEntryText(read.special.front()), "[0924]布[特殊]");
  EXPECT_EQ(ItemEntryText(read.special.back()), "[092D]护身符[特殊]");

  // The categories are already 0x09, which saving leaves alone, so the file must come back
  // identical.
  PutItemData(file_, read);
  EXPECT_TRUE(SameBytes(OnDisk(), save));
}

// A save overwrites both regions whole, so reading sees all of them, wherever the lists end.
TEST_F(ItemSlotsRead, ReadsEverySlotOfBothRegionsAndNothingElse) {
  const struct {
    const char* name;
    std::vector<Slot> normal;
    Bytes special;
  } cases[] = {
      {"full regions", std::vector<Slot>(kMaxNormal, {0x01, 0x09}), Bytes(kMaxSpecial, 0x24)},
      {"ends inside", {{0x01, 0x09}, {0x02, 0x10}, {0x03, 0x00}}, {0x24, 0x00}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes save = BlankSave();
    PutSlots(save, c.normal, c.special);
    Load(save);
    SeenBytes seen;
    // Tracking is on for this one call, so `seen` holds just the bytes GetItemData reads.
    file_.Track(&seen);
    GetItemData(file_);
    file_.Track(nullptr);

    // Change every byte outside the two regions; the reads must not notice.
    Bytes changed = save;
    for (std::size_t i = 0; i < changed.size(); ++i) {
      const bool inRegion = (i >= At(kNormal.offset) && i < At(kNormal.end())) ||
                            (i >= At(kSpecial.offset) && i < At(kSpecial.end()));
      // Flipping all bits never leaves a byte as it was, so any of these bytes would count as
      // changed had it been read.
      if (!inRegion) changed[i] ^= 0xFF;
    }
    test::WriteFileBytes(path_, changed);
    // Checking against the whole file, not just the regions, is what exposes a read outside them.
    const layout::Region wholeFile{0, std::int64_t(save.size())};
    EXPECT_FALSE(seen.ChangedWithin(file_, {&wholeFile, 1}));

    // The first and last byte of each region: 5760, 5819, 5820 and 5829. In the shorter cases the
    // last bytes lie behind the terminator, so a reader that stopped there would fail here. Each
    // round starts again from `changed`, leaving one region byte different from what was read.
    for (const std::int64_t edge :
         {kNormal.offset, kNormal.end() - 1, kSpecial.offset, kSpecial.end() - 1}) {
      SCOPED_TRACE(edge);
      Bytes edged = changed;
      edged[At(edge)] ^= 0xFF;
      test::WriteFileBytes(path_, edged);
      EXPECT_TRUE(seen.ChangedWithin(file_, {&wholeFile, 1}));
    }
  }
}

TEST_F(ItemSlotsRoundTrip, SlotsReadAsTheirKeyAndSaveNormalised) {
  // A nonzero category below 0x10 becomes 0x09, and a higher one loses its low four bits: 0x05
  // gives 0x09, 0x13 gives 0x10, 0xF3 gives 0xF0. The number byte is kept as it is. The [0924] row
  // shows that a special item found in a normal slot stays in the normal list.
  const struct {
    Slot stored;
    std::string entry;
    Slot saved;
  } normal[] = {
      {{0x01, 0x05}, "[0901]草药", {0x01, 0x09}},
      {{0x02, 0x0F}, "[0902]特效药", {0x02, 0x09}},
      {{0x01, 0x13}, "[1001]头巾", {0x01, 0x10}},
      {{0x58, 0x10}, "[1058]" + kMark, {0x58, 0x10}},
      {{0xFF, 0xF3}, "[F0FF]" + kMark, {0xFF, 0xF0}},
      {{0x01, 0x80}, "[8001]" + kMark, {0x01, 0x80}},
      {{0x00, 0x10}, "[1000]" + kMark, {0x00, 0x10}},
      {{0x24, 0x09}, "[0924]布[特殊]", {0x24, 0x09}},
      {{0xF0, 0x6F}, "[60F0]特制火海大菜", {0xF0, 0x60}},
  };
  for (const auto& c : normal) {
    SCOPED_TRACE(c.entry);
    Bytes save = BlankSave();
    PutSlots(save, {c.stored}, {});
    Load(save);
    const Inventory read = GetItemData(file_);
    EXPECT_EQ(Shown(read.normal), std::vector<std::string>{c.entry});
    PutItemData(file_, read);
    EXPECT_TRUE(SameBytes(OnDisk(), AfterSave(save, {c.saved}, {})));
  }

  // A special slot is one byte and its key always gets category 09, so nothing is normalised and
  // the save must come back unchanged.
  const struct {
    std::uint8_t stored;
    std::string entry;
  } special[] = {
      {0x24, "[0924]布[特殊]"},
      {0x01, "[0901]草药"},
      {0x4A, "[094A]通行证[特殊]"},
      {0xFF, "[09FF]" + kMark},
  };
  for (const auto& c : special) {
    SCOPED_TRACE(c.entry);
    Bytes save = BlankSave();
    PutSlots(save, {}, {c.stored});
    Load(save);
    const Inventory read = GetItemData(file_);
    EXPECT_EQ(Shown(read.special), std::vector<std::string>{c.entry});
    PutItemData(file_, read);
    EXPECT_TRUE(SameBytes(OnDisk(), save));
  }
}

TEST_F(ItemSlotsRoundTrip, EveryCatalogueEntrySurvivesSaveAndReload) {
  std::vector<ItemKey> normalKind;  // every entry fits a normal slot
  std::vector<ItemKey> specialKind;
  for (std::size_t i = 0; i < ItemCatalogue().size(); ++i) {
    normalKind.push_back(ItemCatalogueKey(i));
    // A special slot stores no category, so a key of another category would not come back equal;
    // only these can make the round trip.
    if (ItemCatalogueKey(i).category == ItemKey::kSpecialCategory) {
      specialKind.push_back(ItemCatalogueKey(i));
    }
  }
  // Without this, an empty selection would let the special half of the test pass while checking
  // nothing.
  ASSERT_FALSE(specialKind.empty());
  // Both ends are clamped to the list: of 45 keys, first 30 and count 30 give the last 15, and
  // first 60 gives none.
  auto slice = [](const std::vector<ItemKey>& keys, std::size_t first, std::size_t count) {
    const std::size_t begin = std::min(first, keys.size());
    const std::size_t end = std::min(first + count, keys.size());
    return std::vector<ItemKey>(keys.begin() + static_cast<std::ptrdiff_t>(begin),
                                keys.begin() + static_cast<std::ptrdiff_t>(end));
  };
  Load(BlankSave());
  // The normal list sets the number of rounds, which also guarantees that front() below has an
  // entry. The special slices may run out earlier and are then empty.
  for (std::size_t round = 0; round * kMaxNormal < normalKind.size(); ++round) {
    const Inventory inventory{slice(normalKind, round * kMaxNormal, kMaxNormal),
                              slice(specialKind, round * kMaxSpecial, kMaxSpecial)};
    SCOPED_TRACE("from " + inventory.normal.front().Text());
    PutItemData(file_, inventory);
    EXPECT_EQ(GetItemData(file_), inventory);
  }
  // Every round saved and read through the handle opened once before the loop.
  EXPECT_TRUE(file_.IsOpen());
}

TEST_F(ItemSlotsWrite, EmptyListsZeroBothRegionsAndNothingElse) {
  Bytes save = BlankSave();
  // Overwrites the zeros of BlankSave as well, so the regions hold old content that the save has
  // to clear.
  std::fill(save.begin(), save.end(), std::uint8_t{0x5A});
  Load(save);
  PutItemData(file_, {});
  EXPECT_TRUE(SameBytes(OnDisk(), AfterSave(save, {}, {})));
}

TEST_F(ItemSlotsWrite, EachKeyIsWrittenAsItsSlotBytes) {
  // Key texts read category then number, the file holds number then category: [F0FF] is stored as
  // FF F0. A special slot drops the category, so [1001] is stored as 01.
  const struct {
    const char* name;
    Inventory inventory;
    std::vector<Slot> normal;
    Bytes special;
  } cases[] = {
      {"known and unknown keys",
       {KeysOf({"[0901]", "[1058]"}), KeysOf({"[0924]"})},
       {{0x01, 0x09}, {0x58, 0x10}},
       {0x24}},
      {"number byte first, then category",
       {KeysOf({"[F0FF]"}), KeysOf({"[09AB]"})},
       {{0xFF, 0xF0}},
       {0xAB}},
      {"a special entry keeps only its number byte", {{}, KeysOf({"[1001]"})}, {}, {0x01}},
      {"duplicates stay", {KeysOf({"[0901]", "[0901]"}), {}}, {{0x01, 0x09}, {0x01, 0x09}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes save = BlankSave();
    Load(save);
    PutItemData(file_, c.inventory);
    EXPECT_TRUE(SameBytes(OnDisk(), AfterSave(save, c.normal, c.special)));
  }
}

TEST_F(ItemSlotsWrite, RemovingAnEntryMovesTheLaterOnesUp) {
  Bytes save = BlankSave();
  // Junk behind the terminators, where a save must leave zeros.
  PutSlots(save, {{0x01, 0x09}, {0x02, 0x09}, {0x01, 0x10}, {0x33, 0x00}, {0x44, 0x55}},
           {0x24, 0x25, 0x00, 0x77});
  Load(save);
  Inventory inventory = GetItemData(file_);
  // The fourth slot has category 0 and ends the list; {0x44, 0x55} behind it must not be counted.
  ASSERT_EQ(inventory.normal.size(), 3u);
  inventory.normal.erase(inventory.normal.begin());
  PutItemData(file_, inventory);
  // The two remaining slots fill 5760 to 5763. Everything after them must be zero: the old third
  // slot, the junk at 5766 to 5769 and the 0x77 at 5823.
  EXPECT_TRUE(SameBytes(OnDisk(), AfterSave(save, {{0x02, 0x09}, {0x01, 0x10}}, {0x24, 0x25})));
}

TEST_F(ItemSlotsWrite, RefusesListsLongerThanTheirRegionAndLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    Inventory inventory;
  } cases[] = {
      {"31 normal entries", {std::vector<ItemKey>(kMaxNormal + 1, KeyOf("[0901]")), {}}},
      {"11 special entries", {{}, std::vector<ItemKey>(kMaxSpecial + 1, KeyOf("[0924]"))}},
  };
  Bytes save = BlankSave();
  // Both regions hold entries, so a partial write shows as well: with 11 special entries the
  // normal list is empty, and writing it before refusing would zero these slots.
  PutSlots(save, {{0x01, 0x09}, {0x58, 0x10}}, {0x24, 0xFF});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(save);
    EXPECT_EQ(test::FailureNumber([&] { PutItemData(file_, c.inventory); }), Failure::kOverflow);
    EXPECT_TRUE(SameBytes(OnDisk(), save));
  }
}

TEST_F(ItemSlotsRoundTrip, RandomSavesKeepEveryByteOutsideTheRegions) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Captures the generator by reference, so each draw advances the same sequence; a copy would
    // repeat its values.
    auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::size_t size = At(layout::kMinimumFileSize) + std::size_t(pick(0, 512));
    Bytes save = test::SyntheticSave(size, seed);

    // Random bytes almost never hold a terminator: place one at a random length, or none.
    const auto normalCount = std::size_t(pick(0, int(kMaxNormal)));
    const auto specialCount = std::size_t(pick(0, int(kMaxSpecial)));
    std::vector<Slot> normal;
    for (std::size_t i = 0; i < kMaxNormal; ++i) {
      std::uint8_t& number = save[At(kNormal.offset) + 2 * i];
      std::uint8_t& category = save[At(kNormal.offset) + 2 * i + 1];
      if (i < normalCount) {
        // A category that happens to be zero would end the list early, so it is replaced; a zero
        // number may stay, as it ends nothing here.
        if (category == 0) category = std::uint8_t(pick(1, 255));
        // The normalised category worked out independently of the code under test: 0x07 gives
        // 0x09, 0xA7 gives 0xA0.
        const auto kept = category < 0x10 ? std::uint8_t{0x09} : std::uint8_t(category & 0xF0);
        normal.push_back({number, kept});
      } else if (i == normalCount) {
        // The random bytes behind the terminator stay in the save; AfterSave expects them zeroed.
        category = 0;
      }
    }
    Bytes special;
    for (std::size_t j = 0; j < kMaxSpecial; ++j) {
      std::uint8_t& number = save[At(kSpecial.offset) + j];
      if (j < specialCount) {
        // Here the number itself is the terminator, so within the list it must not be zero.
        if (number == 0) number = std::uint8_t(pick(1, 255));
        special.push_back(number);
      } else if (j == specialCount) {
        number = 0;
      }
    }
    Load(save);

    const Inventory read = GetItemData(file_);
    ASSERT_EQ(read.normal.size(), normalCount);
    ASSERT_EQ(read.special.size(), specialCount);
    PutItemData(file_, read);
    EXPECT_TRUE(SameBytes(OnDisk(), AfterSave(save, normal, special)));
    // Categories were normalised by the first read, so reading the saved file again must give
    // equal lists.
    EXPECT_EQ(GetItemData(file_), read);
  }
}

TEST(AddItem, ChoosesTheListByTheSpecialTestAndRefusesWhenItIsFull) {
  Inventory inventory;
  ASSERT_TRUE(AddItem(inventory, KeyOf("[0924]布[特殊]")));
  ASSERT_TRUE(AddItem(inventory, KeyOf("[0902]特效药")));  // "特" alone is not special
  EXPECT_EQ(Shown(inventory.special), std::vector<std::string>{"[0924]布[特殊]"});
  EXPECT_EQ(Shown(inventory.normal), std::vector<std::string>{"[0902]特效药"});

  // Replaces the earlier entry and fills the normal list to its limit, while the special list
  // keeps its single entry.
  inventory.normal.assign(Inventory::kMaxNormal, KeyOf("[0901]草药"));
  // The copy shows that a refused entry changes neither list.
  const Inventory full = inventory;
  EXPECT_FALSE(AddItem(inventory, KeyOf("[0902]特效药")));
  EXPECT_EQ(inventory, full);
  EXPECT_TRUE(AddItem(inventory, ItemCatalogueKey(123)));  // the special list still has room
  // One entry from the start of the test plus this one, which shows that it went to the special
  // list.
  EXPECT_EQ(inventory.special.size(), 2u);
  inventory.special.assign(Inventory::kMaxSpecial, KeyOf("[0924]布[特殊]"));
  const Inventory bothFull = inventory;
  EXPECT_FALSE(AddItem(inventory, KeyOf("[0924]布[特殊]")));
  EXPECT_EQ(inventory, bothFull);
  EXPECT_EQ(ListFullMessage(false), "普通物品最多30个");
  EXPECT_EQ(ListFullMessage(true), "特殊物品最多10个");
}

}  // namespace
}  // namespace osv
