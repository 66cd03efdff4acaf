// Two saves compared: each field named once by its caption, and every other differing byte by
// its offset, so that no difference goes unreported. Offsets are written out as literals.
#include "savefile/save_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/failure.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;

constexpr std::size_t kFileSize = 6678 + 40;  // the layout's minimum and a tail behind it
// Records are 36 bytes apart from 2660 on, so index 1 begins at 2660 + 36 = 2696; the cases add a
// field's offset within the record to this.
constexpr std::int64_t kElena = 2660 + 36;    // the record of roster index 1, "艾琳娜"

// Short party and item lists, so that the last bytes of those regions lie behind their ends.
Bytes BaseSave() {
  Bytes save = test::SyntheticSave(kFileSize, 11);
  // The zero at 5689 ends the party, leaving 5690 to 5692 behind its end, where a changed byte
  // alters no member.
  test::Put(save, 5687, Bytes{1, 2, 0});                             // party: two members
  // An item takes two bytes here, so 01 09 and 02 09 are followed by the pair 00 00, which ends
  // the list.
  test::Put(save, 5760, Bytes{0x01, 0x09, 0x02, 0x09, 0x00, 0x00});  // normal: two items
  test::Put(save, 5820, Bytes{0x23, 0x00});                          // special: one item
  return save;
}

// One edit and the line it must produce: `before` is laid over BaseSave at `offset`, then `after`
// over a copy of that, so the two saves differ in nothing but these bytes.
struct OneField {
  const char* name;
  std::int64_t offset;
  Bytes before;
  Bytes after;
  std::string text;
};

std::vector<OneField> OneFieldCases() {
  const std::string none = RuneList()[0];
  const std::string noGear = GearList()[0];
  // Numbers are little-endian: the EXP bytes 10 27 read as 0x2710 = 10000. A magic byte holds two
  // numbers, the high half first, so 0x35 shows as 3/5 and 0xF0 as 15/0. An index the catalogue
  // lacks shows as [未知 200]. The removed normal item changes a single byte: 02 09 becomes 02 00,
  // and a zero second byte already ends the list. ItemEntryText takes the pair the other way round
  // from the file, 0x09 first.
  return {
      {"hero name", 6674, {'A', 'B', 0, 0}, {0xD5, 0xC5, 0xC8, 0xFD}, "主角名字 \"AB\" → \"张三\""},
      {"money", 5834, {100, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, "金钱 100 → -1"},
      {"party member", 5687, {1, 2, 0}, {1, 3, 0}, "队伍 主角、艾琳娜 → 主角、" + Roster()[2]},
      {"party emptied", 5687, {1, 2, 0}, {0, 2, 0}, "队伍 主角、艾琳娜 → (空)"},
      {"party unknown member", 5687, {1, 0}, {1, 200}, "队伍 主角 → 主角、[未知 200]"},
      {"level", kElena, {11, 0}, {99, 0}, "艾琳娜 等级 11 → 99"},
      {"negative level", kElena, {0xFF, 0xFF}, {1, 0}, "艾琳娜 等级 -1 → 1"},
      {"exp", kElena + 2, {0x10, 0x27}, {0x20, 0x4E}, "艾琳娜 EXP 10000 → 20000"},
      {"life left", kElena + 4, {100, 0}, {200, 0}, "艾琳娜 生命(左) 100 → 200"},
      {"life right", kElena + 6, {150, 0}, {0x2C, 0x01}, "艾琳娜 生命(右) 150 → 300"},
      {"magic row 1", kElena + 8, {0x35}, {0x36}, "艾琳娜 魔法1 3/5 → 3/6"},
      {"magic row 4", kElena + 11, {0x35}, {0xF0}, "艾琳娜 魔法4 3/5 → 15/0"},
      {"power", kElena + 12, {10}, {200}, "艾琳娜 力 10 → 200"},
      {"magic power", kElena + 13, {10}, {200}, "艾琳娜 魔 10 → 200"},
      {"defence", kElena + 14, {10}, {200}, "艾琳娜 守 10 → 200"},
      {"magic defence", kElena + 15, {10}, {200}, "艾琳娜 魔守 10 → 200"},
      {"skill", kElena + 16, {10}, {200}, "艾琳娜 技 10 → 200"},
      {"speed", kElena + 17, {10}, {200}, "艾琳娜 速 10 → 200"},
      {"luck", kElena + 18, {10}, {255}, "艾琳娜 运 10 → 255"},
      {"weapon level", kElena + 19, {1}, {9}, "艾琳娜 武器等级 1 → 9"},
      {"weapon rune", kElena + 20, {0}, {1}, "艾琳娜 武器纹章 " + none + " → " + RuneList()[1]},
      {"left hand rune, unknown",
       kElena + 23,
       {0},
       {200},
       "艾琳娜 左手纹章 " + none + " → [未知 200]"},
      {"helmet", kElena + 24, {0}, {5}, "艾琳娜 头盔 " + noGear + " → " + GearList()[5]},
      {"shield, unlisted", kElena + 26, {0}, {200}, "艾琳娜 盾 " + noGear + " → [未知 200]"},
      {"tail",
       kElena + 27,
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0xAB, 0, 0},
       "艾琳娜 未显示的字节 00 00 00 00 00 00 → 00 00 00 AB 00 00"},
      {"last roster character", 2660 + 36 * 80, {1, 0}, {2, 0}, Roster()[80] + " 等级 1 → 2"},
      {"normal item added",
       5760,
       {0x01, 0x09, 0x00, 0x00},
       {0x01, 0x09, 0x03, 0x09},
       "普通物品 增加 " + ItemEntryText({0x09, 0x03})},
      {"normal item removed",
       5760,
       {0x01, 0x09, 0x02, 0x09, 0x00, 0x00},
       {0x01, 0x09, 0x02, 0x00, 0x00, 0x00},
       "普通物品 移除 " + ItemEntryText({0x09, 0x02})},
      {"normal items swapped",
       5760,
       {0x01, 0x09, 0x02, 0x09},
       {0x02, 0x09, 0x01, 0x09},
       "普通物品 " + ItemEntryText({0x09, 0x01}) + " 第1格 → 第2格"},
      {"special item added",
       5820,
       {0x23, 0x00, 0x00},
       {0x23, 0x24, 0x00},
       "特殊物品 增加 " + ItemEntryText({0x09, 0x24})},
  };
}

TEST(CompareSaves, NamesASingleChangedFieldOnceAndNothingElse) {
  for (const OneField& c : OneFieldCases()) {
    SCOPED_TRACE(c.name);
    Bytes before = BaseSave();
    test::Put(before, c.offset, c.before);
    Bytes after = before;
    test::Put(after, c.offset, c.after);
    const SaveComparison comparison = CompareSaves(before, after);
    ASSERT_EQ(comparison.fields.size(), 1u) << testing::PrintToString(comparison.Lines());
    EXPECT_EQ(comparison.fields[0].Text(), c.text);
    EXPECT_TRUE(comparison.otherBytes.empty()) << testing::PrintToString(comparison.Lines());
    EXPECT_EQ(comparison.Lines(), std::vector<std::string>{c.text});
    EXPECT_EQ(comparison.Summary(), c.text);
    // The other way round names the same one field.
    const SaveComparison back = CompareSaves(after, before);
    ASSERT_EQ(back.fields.size(), 1u) << testing::PrintToString(back.Lines());
    EXPECT_EQ(back.fields[0].field, comparison.fields[0].field);
    EXPECT_TRUE(back.otherBytes.empty());
  }
}

// A half-open range: `end` is the first offset behind it, so {5834, 5838} is the four money bytes
// 5834 to 5837.
struct Span {
  std::int64_t first;
  std::int64_t end;
};

// What the fields cover: the 81 records (33 bytes every 36), the party, both item lists, the
// money and the hero name.
bool InRecord(std::int64_t at) { return at >= 2660 && at < 5576 && (at - 2660) % 36 < 33; }
bool In(std::int64_t at, Span span) { return at >= span.first && at < span.end; }
constexpr Span kMoney{5834, 5838};
// The party, both item lists as one stretch, and the hero name: their contents can end early, so a
// changed byte in them may alter no field.
constexpr Span kLists[] = {{5687, 5693}, {5760, 5830}, {6674, 6678}};

// One byte changed anywhere is always reported: outside the fields as that one byte, inside a
// record or the money as one field; in a list or the name as a change or, where no field tells
// (behind a list's end), as that one byte.
TEST(CompareSaves, ReportsEveryChangedByteOnce) {
  const Bytes before = BaseSave();
  for (std::int64_t at = 0; at < static_cast<std::int64_t>(kFileSize); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at));
    Bytes after = before;
    // XOR with a non-zero value changes the byte whatever it held. At 5689 it turns the party's
    // end mark 0 into 0x5A, so the party grows; at 5691 it lies behind the end and must turn up as
    // a single other byte.
    after[static_cast<std::size_t>(at)] ^= 0x5A;
    const SaveComparison comparison = CompareSaves(before, after);
    const std::vector<layout::Region> justThisByte{{at, 1}};
    if (InRecord(at) || In(at, kMoney)) {
      ASSERT_EQ(comparison.fields.size(), 1u) << testing::PrintToString(comparison.Lines());
      ASSERT_TRUE(comparison.otherBytes.empty()) << testing::PrintToString(comparison.Lines());
    } else if (std::any_of(std::begin(kLists), std::end(kLists),
                           [&](Span span) { return In(at, span); })) {
      // Either kind of report is accepted here, but not both at once and not silence: with a field
      // named, the byte must not be listed again.
      ASSERT_FALSE(comparison.same());
      if (comparison.fields.empty()) {
        ASSERT_EQ(comparison.otherBytes.size(), 1u);
        ASSERT_EQ(comparison.otherBytes[0].offset, at);
        ASSERT_EQ(comparison.otherBytes[0].length, 1);
      } else {
        ASSERT_TRUE(comparison.otherBytes.empty()) << testing::PrintToString(comparison.Lines());
      }
    } else {
      // Reached also by the last three bytes of each 36-byte record, such as 2693 to 2695, which
      // no field covers.
      ASSERT_TRUE(comparison.fields.empty()) << testing::PrintToString(comparison.Lines());
      ASSERT_EQ(comparison.otherBytes.size(), 1u);
      ASSERT_EQ(comparison.otherBytes[0].offset, at);
      ASSERT_EQ(comparison.otherBytes[0].length, 1);
    }
  }
}

TEST(CompareSaves, GroupsOtherBytesIntoRangesAndCountsALongerFilesTail) {
  const Bytes before = BaseSave();
  Bytes after = before;
  // 6700 lies behind the layout's 6678 bytes yet inside the file, so tail bytes are compared as
  // well.
  for (const std::size_t at : {0u, 1u, 2u, 10u, 6700u}) after[at] ^= 0xFF;
  // Zeros without a counterpart count as different: 5 changed bytes and 5 appended ones make 10,
  // and the appended ones are 6718 to 6722, written 0x1A3E-0x1A42.
  after.insert(after.end(), 5, 0);
  const SaveComparison comparison = CompareSaves(before, after);
  EXPECT_TRUE(comparison.fields.empty());
  EXPECT_EQ(comparison.OtherByteCount(), 10);
  EXPECT_EQ(comparison.Lines(),
            (std::vector<std::string>{"文件长度 6718 → 6723 字节",
                                      "另有 10 个字节不同: 0x0000-0x0002, 0x000A, 0x1A2C, "
                                      "0x1A3E-0x1A42"}));
  // The summary gives the first line and the number of lines: the length and the group of other
  // bytes make 2, though the group holds 10 bytes.
  EXPECT_EQ(comparison.Summary(), "文件长度 6718 → 6723 字节 等 2 处不同");
}

TEST(CompareSaves, SameSavesAndFilesTooShortForASave) {
  const Bytes save = BaseSave();
  const SaveComparison same = CompareSaves(save, save);
  EXPECT_TRUE(same.same());
  EXPECT_TRUE(same.Lines().empty());
  EXPECT_EQ(same.Summary(), "相同");

  // One byte short of 6678. Either side being too short must fail, so both argument orders are
  // tried.
  const Bytes shortFile(save.begin(), save.begin() + 6677);
  EXPECT_EQ(test::FailureNumber([&] { CompareSaves(save, shortFile); }), Failure::kFileError);
  EXPECT_EQ(test::FailureNumber([&] { CompareSaves(shortFile, save); }), Failure::kFileError);
}

}  // namespace
}  // namespace osv
