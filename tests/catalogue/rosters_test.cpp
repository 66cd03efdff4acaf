/*
 * Checks the name lists that stand beside the item catalogue: the roster, the gear list and the
 * rune list. Gear and runes are compared with names cut from catalogue blocks, each behind an
 * added entry for nothing equipped, so list index and catalogue index differ by a fixed offset.
 * The remaining tests hold names to byte limits in code page 936 and fix the positions of repeated
 * and placeholder names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/codepage.h"
#include "savefile/utf8.h"

namespace osv {
namespace {

std::size_t Bytes(const std::string& text) { return EncodeCp936(text).size(); }

// Names of the catalogue entries [first, first + count), keys stripped.
std::vector<std::string> CatalogueNames(std::size_t first, std::size_t count) {
  // The range must lie inside the catalogue, as indexing is unchecked; substr(6) drops a key such
  // as [1001].
  std::vector<std::string> names;
  for (std::size_t i = first; i < first + count; ++i) names.push_back(ItemCatalogue()[i].substr(6));
  return names;
}

TEST(Roster, HasFixedEntriesAndOnlyTheLastTwoShareAName) {
  const auto& roster = Roster();
  ASSERT_EQ(roster.size(), kRosterCount);
  EXPECT_EQ(roster[0], "主角");
  EXPECT_EQ(roster[79], "乔伊");
  EXPECT_EQ(roster[80], "乔伊");
  // A short command names entries without the list; both read the one compiled-in index.
  for (std::size_t i = 0; i < kRosterCount; ++i) EXPECT_EQ(RosterName(i), roster[i]) << i;
  std::map<std::string, int> seen;
  // Stops before entry 80, which repeats entry 79 and would fail the uniqueness check.
  for (std::size_t i = 0; i < 80; ++i) {
    // The message is built only on failure, when the name is already in `seen`, so the lookup
    // yields the index of the earlier entry.
    EXPECT_TRUE(seen.emplace(roster[i], static_cast<int>(i)).second)
        << "entry " << i << " repeats entry " << seen[roster[i]] << ": " << roster[i];
  }
}

TEST(Roster, NamesFitTheSaveFileNameField) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < Roster().size(); ++i) {
    const std::string& name = Roster()[i];
    EXPECT_GE(CharacterCount(name), 1u) << "entry " << i;
    EXPECT_LE(CharacterCount(name), 5u) << "entry " << i << ": " << name;
    EXPECT_GE(Bytes(name), 2u) << "entry " << i << ": " << name;
    EXPECT_LE(Bytes(name), 10u) << "entry " << i << ": " << name;
    EXPECT_EQ(EncodeCp936(name).find('?'), std::string::npos) << "entry " << i << ": " << name;
    longest = std::max(longest, Bytes(name));
  }
  // The limit has to be reached and not merely kept: five characters of two bytes each make 10.
  EXPECT_EQ(longest, 10u);
}

// The name is neither trimmed nor matched by prefix, and of two equal names the lower index wins.
TEST(FindRosterExact, MatchesWholeNamesIgnoringAsciiCaseOnly) {
  const struct {
    const char* name;
    int index;
  } cases[] = {
      {"主角", 0},      {"乔伊", 79},                // the first of the two
      {"老K", 49},      {"老k", 49},  {"老Ｋ", -1},  // full-width letter: not ASCII, not folded
      {"主角 ", -1},                                 // trailing blank
      {" 主角", -1},    {"主", -1},                  // prefix of a name
      {"主角主角", -1}, {"", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindRosterExact(c.name), c.index) << "name \"" << c.name << "\"";
}

TEST(GearList, IsNoneThenTheEquipmentBlockWithOneTrailingBlank) {
  const auto& gear = GearList();
  ASSERT_EQ(gear.size(), kGearCount);
  EXPECT_EQ(gear[0], "[没有]");
  EXPECT_EQ(gear[1], "头巾");
  EXPECT_EQ(gear[31], "雾的法衣 ");
  EXPECT_EQ(ItemCatalogue()[30], "[101F]雾的法衣");
  // Gear index i stands for catalogue index i - 1, because entry 0 is the added one: gear 31 is
  // catalogue entry 30.
  std::vector<std::string> expected = CatalogueNames(0, kGearCount - 1);
  expected.insert(expected.begin(), "[没有]");
  // Entry 31 differs from its catalogue name by one blank at the end, so the lists cannot be
  // compared without this adjustment.
  expected[31] += ' ';
  EXPECT_EQ(gear, expected);
}

TEST(GearList, NamesAreDistinctAndFitTheArmourField) {
  const auto& gear = GearList();
  EXPECT_EQ(std::set<std::string>(gear.begin(), gear.end()).size(), gear.size());
  for (std::size_t i = 0; i < gear.size(); ++i) {
    EXPECT_LE(Bytes(gear[i]), 10u) << "entry " << i << ": " << gear[i];
    // Entry 31 is the one that carries the blank; with it the name takes 4 * 2 + 1 = 9 bytes,
    // still within 10.
    if (i != 31) {
      EXPECT_NE(gear[i].back(), ' ') << "entry " << i;
    }
  }
}

TEST(RuneList, IsNoneThenTheRuneOrbBlock) {
  const auto& runes = RuneList();
  ASSERT_EQ(runes.size(), kRuneCount);
  EXPECT_EQ(runes[0], "[没有装备]");
  EXPECT_EQ(runes[1], "火的封印球");
  // The orb block starts at catalogue index 172 with key [2001], so a rune's index equals the
  // number in its key: rune 32 is [2020].
  std::vector<std::string> expected = CatalogueNames(172, kRuneCount - 1);
  expected.insert(expected.begin(), "[没有装备]");
  EXPECT_EQ(runes, expected);
  // Starts at 1 because the entry for no rune does not contain the word.
  for (std::size_t i = 1; i < runes.size(); ++i) {
    EXPECT_NE(runes[i].find("封印球"), std::string::npos) << "entry " << i << ": " << runes[i];
  }
}

TEST(RuneList, PlaceholdersSitAtTheirIndicesAndNowhereElse) {
  // In hex these are 20 to 26, 5A, 5B and 68 to 6A, the numbers of the catalogue keys that share
  // this name.
  const std::set<std::size_t> fake{32, 33, 34, 35, 36, 37, 38, 90, 91, 104, 105, 106};
  const auto& runes = RuneList();
  for (std::size_t i = 0; i < runes.size(); ++i) {
    std::string provisional;
    // The suffix runs from 55 - 51 = 4 to 61 - 51 = 10, so only entry 61 has two digits.
    if (i >= 55 && i <= 61) provisional = "かり的封印球" + std::to_string(i - 51);
    if (fake.count(i) != 0) {
      EXPECT_EQ(runes[i], "假的封印球") << "entry " << i;
    } else if (!provisional.empty()) {
      EXPECT_EQ(runes[i], provisional) << "entry " << i;
    } else {
      EXPECT_NE(runes[i], "假的封印球") << "entry " << i;
      EXPECT_EQ(runes[i].find("かり"), std::string::npos) << "entry " << i;
    }
  }
  // The kana are in code page 936, so the placeholders keep their bytes.
  EXPECT_EQ(EncodeCp936(runes[61]),
            "\xA4\xAB\xA4\xEA\xB5\xC4\xB7\xE2\xD3\xA1\xC7\xF2"
            "10");
}

TEST(RuneList, LongestNamesAreFourteenBytesAtFourIndices) {
  std::vector<std::size_t> longest;
  for (std::size_t i = 0; i < RuneList().size(); ++i) {
    const std::size_t bytes = Bytes(RuneList()[i]);
    EXPECT_LE(bytes, 14u) << "entry " << i << ": " << RuneList()[i];
    if (bytes == 14) longest.push_back(i);
  }
  // Entry 61 is among them because of its two digits: six characters of two bytes make 12, and
  // "10" adds 2. Entries 55 to 60 stop at 13.
  EXPECT_EQ(longest, (std::vector<std::size_t>{61, 83, 89, 93}));
}

}  // namespace
}  // namespace osv
