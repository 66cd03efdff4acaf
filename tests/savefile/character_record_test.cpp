/*
 * Checks the way from a character record to the sheet's texts and back, and the reading and
 * writing of a record inside a save. FillSheet turns bytes into texts and list choices;
 * ComposeRecord converts a sheet into a new record and takes what the sheet may not change from
 * the record read. Where composing succeeds, whole records are compared, so a byte changed by
 * mistake shows as well.
 */
#include "savefile/character_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "savefile/sheet_fields.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;
using test::FailureNumber;
using test::Hex;
using Record = CharacterRecord::Bytes;

// Every byte different and non-zero (0x11..0x31), so a write to the wrong offset shows; the
// armour and rune bytes all name list entries.
Record DistinctRecord() {
  Record bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x11 + i);
  return bytes;
}

// Changes its own copy, so the record passed in stays as it was. The caller keeps `offset +
// values.size()` within the record; `With({}, 22, {5})` is a zero record with one byte set.
Record With(Record bytes, std::size_t offset, const Bytes& values) {
  std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// Every text of the sheet with its name: the words, the attributes, the magic rows (left and
// right), the weapon level.
std::vector<std::pair<std::string, std::string>> Shown(const SheetValues& s) {
  // ExpectShown compares by position, so expected lists follow this order: 4 words, 7 attributes,
  // 2 texts for each of 4 magic rows and the weapon level make 20.
  std::vector<std::pair<std::string, std::string>> shown{
      {"level", s.level},       {"exp", s.exp},
      {"lifeLeft", s.lifeLeft}, {"lifeRight", s.lifeRight},
      {"power", s.power},       {"magicPower", s.magicPower},
      {"defence", s.defence},   {"magicDefence", s.magicDefence},
      {"skill", s.skill},       {"speed", s.speed},
      {"luck", s.luck}};
  for (std::size_t row = 0; row < s.magic.size(); ++row) {
    shown.push_back({"magic " + std::to_string(row) + " left", s.magic[row].left});
    shown.push_back({"magic " + std::to_string(row) + " right", s.magic[row].right});
  }
  shown.push_back({"weaponLevel", s.weaponLevel});
  return shown;
}

void ExpectShown(const SheetValues& sheet, const std::vector<std::string>& expected) {
  const auto shown = Shown(sheet);
  // Ends this helper, though not the calling test, when the lengths differ, so the loop cannot
  // index past the end of `expected`.
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].second, expected[i]) << shown[i].first;
  }
}

// A byte's value is 0x11 plus its offset, so each text tells where it was read. Words are
// little-endian: bytes 0x11, 0x12 give 0x1211 = 4625. Offset 12 holds 0x1D = 29, the first
// attribute, and offset 19 holds 0x24 = 36, the weapon level.
TEST(FillSheet, EachValueShowsItsOwnByte) {
  const SheetValues sheet = FillSheet(CharacterRecord(DistinctRecord()));
  ExpectShown(sheet, {
                         "4625", "5139", "5653", "6167",  // words 0x1211, 0x1413, ...
                         "29",   "30",   "31",   "32",   "33", "34", "35",  // attributes
                         "1",    "9",    "1",    "10",   "1",  "11", "1",
                         "12",  // rows 0x19..0x1C: high, low nibble
                         "36",  // weapon level
                     });
  // Rune slots start at offset 20 (0x11 + 20 = 0x25) and armour slots at 24 (0x29). The gear list
  // is indexed by the byte itself, so `selected` equals the byte.
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    EXPECT_EQ(sheet.runes[slot].storedNumber, NumberToText(0x25 + slot)) << "rune " << slot;
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    EXPECT_EQ(sheet.armour[slot].selected, 0x29 + slot) << "armour " << slot;
  }
}

TEST(FillSheet, ShowsSignedWordsAndSplitsMagicPairs) {
  Record bytes{};
  // Bytes 0x40, 0x9C make 0x9C40 = 40000, which as a signed 16-bit word is 40000 - 65536 = -25536.
  bytes = With(bytes, 0, {0xFF, 0xFF, 0x40, 0x9C, 0xFF, 0x7F, 0x00, 0x80});
  bytes = With(bytes, 8, {0x3A, 0x01, 0xF0, 0xFF});
  // Attributes are unsigned, so this 0xFF shows as 255, not as -1.
  bytes = With(bytes, 12, {0xFF});
  const SheetValues sheet = FillSheet(CharacterRecord(bytes));
  ExpectShown(sheet, {
                         "-1",  "-25536", "32767", "-32768",                  // words
                         "255", "0",      "0",     "0",      "0",  "0", "0",  // attributes
                         "3",   "10",     "0",     "1",      "15", "0", "15",
                         "15",  // rows 0x3A, 0x01, 0xF0, 0xFF
                         "0",
                     });
}

// A caption that names no rune cannot give the byte back by list position, so the number is kept
// beside it. 106 still names a rune; 107 and 255 get a caption that is no list entry but contains
// the number.
TEST(FillSheet, RuneSlotKeepsItsNumberBesideTheCaption) {
  const struct {
    std::uint8_t byte;
    const char* caption;  // nullptr: a caption that names no rune
    // clang-format off
  } cases[] = {{0, "[没有装备]"}, {1, "火的封印球"}, {106, "假的封印球"}, {107, nullptr},
               {255, nullptr}};
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rune byte " << int{c.byte});
    const SheetValues sheet = FillSheet(CharacterRecord(With({}, 22, {c.byte})));
    const RuneSlotValue& slot = sheet.runes[2];
    EXPECT_EQ(slot.storedNumber, NumberToText(c.byte));
    if (c.caption != nullptr) {
      EXPECT_EQ(slot.caption, c.caption);
    } else {
      EXPECT_EQ(std::count(RuneList().begin(), RuneList().end(), slot.caption), 0) << slot.caption;
      EXPECT_NE(slot.caption.find(NumberToText(c.byte)), std::string::npos) << slot.caption;
    }
  }
}

TEST(FillSheet, ArmourOutsideGearListKeepsItsByte) {
  // Entry 0 is the empty choice and byte 0 selects it, which leaves -1 in `selected` to mean a
  // byte outside the list.
  ASSERT_EQ(GearList()[0], "[没有]");
  const struct {
    std::uint8_t byte;
    // In each case exactly one of `selected` and `unlistedByte` is -1: 87, the last listed byte,
    // is kept as a choice, 88 as an unlisted byte.
    int selected;
    int unlistedByte;
  } cases[] = {{0, 0, -1}, {1, 1, -1}, {87, 87, -1}, {88, -1, 88}, {255, -1, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "armour byte " << int{c.byte});
    const SheetValues sheet = FillSheet(CharacterRecord(With({}, 25, {c.byte})));
    EXPECT_EQ(sheet.armour[1].selected, c.selected);
    EXPECT_EQ(sheet.armour[1].unlistedByte, c.unlistedByte);
  }
}

// Saving an untouched sheet must not alter the record, so bytes without a list entry have to
// survive too: rune 107 through `storedNumber`, armour 88 through `unlistedByte`. Magic 0x3A comes
// back as 3 * 16 + 10 = 58.
TEST(ComposeRecord, UnchangedSheetGivesBackEveryByte) {
  // The last of these fixed records fills offsets 19 to 32: weapon level 0xFF, then rune bytes on
  // both sides of the list's end (107 and 106), then armour bytes likewise (88 and 87).
  std::vector<Record> records{
      Record{},
      DistinctRecord(),
      With({}, 0, {0xFF, 0xFF, 0x40, 0x9C, 0x00, 0x80, 0xFF, 0x7F, 0x3A, 0xFF, 0xF0, 0x0F}),
      With({}, 19, {0xFF, 107, 200, 255, 106, 88, 255, 87, 1, 2, 3, 4, 5, 6}),
  };
  constexpr std::uint32_t kSeed = 1833;
  const Bytes random = test::SyntheticSave(layout::kRecordSize * 300, kSeed);
  for (std::size_t at = 0; at < random.size(); at += layout::kRecordSize) {
    Record bytes;
    std::copy_n(random.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
    records.push_back(bytes);
  }
  SCOPED_TRACE(testing::Message() << "random records from seed " << kSeed);
  for (const Record& bytes : records) {
    const CharacterRecord read(bytes);
    EXPECT_EQ(Hex(ComposeRecord(FillSheet(read), read).bytes()), Hex(bytes));
  }
}

using SheetEdit = void (*)(SheetValues&);

void SetMagic(SheetValues& sheet, int row, const char* left, const char* right) {
  sheet.magic[static_cast<std::size_t>(row)] = {left, right};
}

// Each case edits one field and names the bytes expected at its offset; the rest must stay as
// read. Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4), "12abc" counts as 12, and
// empty or non-numeric text in a word gives 0. In a word, hexadecimal is a 16-bit pattern: &H9C40
// stores the same bytes as -25536.
TEST(ComposeRecord, StoresTypedValues) {
  // A magic row is left * 16 + right, rounded only once summed: 1/20 gives 36 = 0x24, and 0.25/0.5
  // gives 4.5, stored as 4, where rounding each half first would give 0. A chosen armour entry
  // wins over an unlisted byte, so {3, 200} stores 3. A rune's caption is ignored: the 0x26
  // expected by the last case is the byte already there.
  const struct {
    const char* what;
    SheetEdit edit;
    std::size_t offset;
    Bytes bytes;
    // clang-format off
  } cases[] = {
      {"Level -1", [](SheetValues& s) { s.level = "-1"; }, 0, {0xFF, 0xFF}},
      {"Level 2.5", [](SheetValues& s) { s.level = "2.5"; }, 0, {0x02, 0x00}},
      {"Level 3.5", [](SheetValues& s) { s.level = "3.5"; }, 0, {0x04, 0x00}},
      {"Level 12abc", [](SheetValues& s) { s.level = "12abc"; }, 0, {0x0C, 0x00}},
      {"Level abc", [](SheetValues& s) { s.level = "abc"; }, 0, {0x00, 0x00}},
      {"Level empty", [](SheetValues& s) { s.level = ""; }, 0, {0x00, 0x00}},
      {"Exp -25536", [](SheetValues& s) { s.exp = "-25536"; }, 2, {0x40, 0x9C}},
      {"Exp &H9C40", [](SheetValues& s) { s.exp = "&H9C40"; }, 2, {0x40, 0x9C}},
      {"LifeLeft 32767", [](SheetValues& s) { s.lifeLeft = "32767"; }, 4, {0xFF, 0x7F}},
      {"LifeRight -32768", [](SheetValues& s) { s.lifeRight = "-32768"; }, 6, {0x00, 0x80}},
      {"Power empty", [](SheetValues& s) { s.power = ""; }, 12, {0x00}},
      {"MagicPower 255.4", [](SheetValues& s) { s.magicPower = "255.4"; }, 13, {0xFF}},
      {"Defence -0.4", [](SheetValues& s) { s.defence = "-0.4"; }, 14, {0x00}},
      {"MagicDefence &HFF", [](SheetValues& s) { s.magicDefence = "&HFF"; }, 15, {0xFF}},
      {"Skill 1e2", [](SheetValues& s) { s.skill = "1e2"; }, 16, {0x64}},
      {"Speed 0.5", [](SheetValues& s) { s.speed = "0.5"; }, 17, {0x00}},
      {"Luck 1.5", [](SheetValues& s) { s.luck = "1.5"; }, 18, {0x02}},
      {"magic 3/10", [](SheetValues& s) { SetMagic(s, 0, "3", "10"); }, 8, {0x3A}},
      {"magic 15/15", [](SheetValues& s) { SetMagic(s, 1, "15", "15"); }, 9, {0xFF}},
      {"magic 1/20 carries", [](SheetValues& s) { SetMagic(s, 2, "1", "20"); }, 10, {0x24}},
      {"magic 0.5/0", [](SheetValues& s) { SetMagic(s, 3, "0.5", "0"); }, 11, {0x08}},
      {"magic 0/255", [](SheetValues& s) { SetMagic(s, 0, "0", "255"); }, 8, {0xFF}},
      {"magic -1/16", [](SheetValues& s) { SetMagic(s, 0, "-1", "16"); }, 8, {0x00}},
      {"magic 0.25/0.5 rounds the sum", [](SheetValues& s) { SetMagic(s, 0, "0.25", "0.5"); },
       8, {0x04}},
      {"magic empty", [](SheetValues& s) { SetMagic(s, 0, "", ""); }, 8, {0x00}},
      {"helmet 5", [](SheetValues& s) { s.armour[0] = {5, -1}; }, 24, {0x05}},
      {"body armour unlisted 200", [](SheetValues& s) { s.armour[1] = {-1, 200}; }, 25, {0xC8}},
      {"shield chosen over unlisted", [](SheetValues& s) { s.armour[2] = {3, 200}; }, 26, {0x03}},
      {"weapon rune 106", [](SheetValues& s) { s.runes[0].storedNumber = "106"; }, 20, {0x6A}},
      {"left hand rune 255", [](SheetValues& s) { s.runes[3].storedNumber = "255"; }, 23, {0xFF}},
      {"head rune caption alone", [](SheetValues& s) { s.runes[1].caption = RuneList()[5]; }, 21,
       {0x26}},
  };
  // clang-format on
  const CharacterRecord read(DistinctRecord());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SheetValues sheet = FillSheet(read);
    c.edit(sheet);
    const CharacterRecord composed = ComposeRecord(sheet, read);
    EXPECT_EQ(Hex(composed.bytes()), Hex(With(read.bytes(), c.offset, c.bytes)));
  }
}

// Limits apply after rounding: 255.5 becomes 256 and overflows where 255.4 fits, and -0.6 becomes
// -1. For magic the sum counts: 15.5/8 gives 248 + 8 = 256. Decimal 40000 overflows a word
// although &H9C40 is accepted. An armour slot with neither a choice nor an unlisted byte overflows
// too, and an empty rune number fails as kNotANumber where an empty level or power gives 0.
TEST(ComposeRecord, FailsAndLeavesReadRecordAlone) {
  const struct {
    const char* what;
    SheetEdit edit;
    int failure;
    // clang-format off
  } cases[] = {
      {"Exp 40000", [](SheetValues& s) { s.exp = "40000"; }, Failure::kOverflow},
      {"Level 32768", [](SheetValues& s) { s.level = "32768"; }, Failure::kOverflow},
      {"LifeRight -32769", [](SheetValues& s) { s.lifeRight = "-32769"; }, Failure::kOverflow},
      {"Level 1e400", [](SheetValues& s) { s.level = "1e400"; }, Failure::kOverflow},
      {"Power 255.5", [](SheetValues& s) { s.power = "255.5"; }, Failure::kOverflow},
      {"Power -0.6", [](SheetValues& s) { s.power = "-0.6"; }, Failure::kOverflow},
      {"Luck 256", [](SheetValues& s) { s.luck = "256"; }, Failure::kOverflow},
      {"Defence &H100", [](SheetValues& s) { s.defence = "&H100"; }, Failure::kOverflow},
      {"magic 16/0", [](SheetValues& s) { SetMagic(s, 0, "16", "0"); }, Failure::kOverflow},
      {"magic 15/16", [](SheetValues& s) { SetMagic(s, 3, "15", "16"); }, Failure::kOverflow},
      {"magic -1/15", [](SheetValues& s) { SetMagic(s, 1, "-1", "15"); }, Failure::kOverflow},
      {"magic 15.5/8", [](SheetValues& s) { SetMagic(s, 2, "15.5", "8"); }, Failure::kOverflow},
      {"helmet nothing selected", [](SheetValues& s) { s.armour[0] = {-1, -1}; },
       Failure::kOverflow},
      {"shield 300", [](SheetValues& s) { s.armour[2] = {300, -1}; }, Failure::kOverflow},
      {"body armour unlisted 256", [](SheetValues& s) { s.armour[1] = {-1, 256}; },
       Failure::kOverflow},
      {"weapon rune empty", [](SheetValues& s) { s.runes[0].storedNumber = ""; },
       Failure::kNotANumber},
      {"left hand rune x", [](SheetValues& s) { s.runes[3].storedNumber = "x"; },
       Failure::kNotANumber},
      {"head rune 300", [](SheetValues& s) { s.runes[1].storedNumber = "300"; },
       Failure::kOverflow},
      {"right hand rune -1", [](SheetValues& s) { s.runes[2].storedNumber = "-1"; },
       Failure::kOverflow},
  };
  // clang-format on
  const CharacterRecord read(DistinctRecord());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SheetValues sheet = FillSheet(read);
    c.edit(sheet);
    EXPECT_EQ(FailureNumber([&] { ComposeRecord(sheet, read); }), c.failure);
    // A failure partway must leave the record read intact, so that a corrected sheet can be
    // composed against it again.
    EXPECT_EQ(Hex(read.bytes()), Hex(DistinctRecord()));
  }
}

TEST(ComposeRecord, RuneSlotsAreConvertedLast) {
  // A rune slot's NotANumber must not hide an overflow in any field converted before it.
  const struct {
    const char* what;
    SheetEdit edit;
    // clang-format off
  } cases[] = {
      {"Level", [](SheetValues& s) { s.level = "40000"; }},
      {"Luck", [](SheetValues& s) { s.luck = "256"; }},
      {"magic", [](SheetValues& s) { SetMagic(s, 3, "16", "0"); }},
      {"shield", [](SheetValues& s) { s.armour[2] = {-1, -1}; }},
  };
  // clang-format on
  const CharacterRecord read(DistinctRecord());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SheetValues sheet = FillSheet(read);
    c.edit(sheet);
    // Alone this would fail with kNotANumber, so getting kOverflow shows that the edited field was
    // converted first.
    sheet.runes[0].storedNumber = "";
    EXPECT_EQ(FailureNumber([&] { ComposeRecord(sheet, read); }), Failure::kOverflow);
  }
}

// The sheet is filled from a record of 0x05 bytes and composed against one that holds no 0x05, so
// each result byte tells its source. The weapon level (0x24) and the tail must come from the
// record read, the rest from the sheet; the typed 99 must appear nowhere.
TEST(ComposeRecord, KeepsWeaponLevelAndTailAsRead) {
  const Record readBytes = DistinctRecord();
  Record shownBytes{};
  std::fill(shownBytes.begin(), shownBytes.end(), std::uint8_t{0x05});
  SheetValues sheet = FillSheet(CharacterRecord(shownBytes));
  sheet.weaponLevel = "99";

  const CharacterRecord composed = ComposeRecord(sheet, CharacterRecord(readBytes));
  Record expected = shownBytes;
  expected[CharacterRecord::kWeaponLevelOffset] = readBytes[CharacterRecord::kWeaponLevelOffset];
  std::copy_n(readBytes.begin() + CharacterRecord::kTailOffset, CharacterRecord::kTailSize,
              expected.begin() + CharacterRecord::kTailOffset);
  EXPECT_EQ(Hex(composed.bytes()), Hex(expected));
}

class RecordFileTest : public test::TempDirTest {};

TEST_F(RecordFileTest, ReadsAndWritesWholeRecordOnly) {
  // Mirrors what the file should hold. Put repeats each write here, so later passes expect the
  // earlier replacements, and comparing the whole file shows a write that spills outside its
  // record.
  Bytes save = test::SyntheticSave(77);
  const auto path = WriteSave(save);
  Record replacement;
  replacement.fill(0xEE);
  for (const int index : {0, 1, 40, layout::kRosterSize - 1}) {
    SCOPED_TRACE(testing::Message() << "roster index " << index);
    const std::int32_t offset = layout::RecordOffset(index);
    SaveFile file(openSave);
    file.Open(path);
    EXPECT_EQ(Hex(ReadRecord(file, offset).bytes()),
              Hex(std::span(save).subspan(static_cast<std::size_t>(offset), layout::kRecordSize)));
    WriteRecord(file, offset, CharacterRecord(replacement));
    // Closed before the file is read back by path, so the comparison sees the finished write and
    // the next pass opens the file anew.
    file.Close();
    test::Put(save, offset, replacement);
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path), save));
  }
}

}  // namespace
}  // namespace osv
