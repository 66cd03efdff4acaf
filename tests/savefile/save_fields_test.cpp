/*
 * Checks the translation between a save's raw bytes and its hero name, money and party. The name
 * conversions run on bytes in memory alone. The rest goes through a real file: a case lays known
 * bytes into a synthetic save, the fixture writes and opens it, and the field functions act on the
 * open file. After a write the whole file is compared, so that a stray change elsewhere shows too.
 * The bytes must be in place before the fixture opens the save, since opening writes them out.
 */
#include "savefile/save_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;
using test::Hex;
using test::Put;
using test::ReadFileBytes;
using test::SyntheticSave;

// The name ends at the first zero or at the fourth byte: 41 00 42 43 gives "A" and the rest is
// ignored, while 41 42 43 44 has no end mark and gives all four.
TEST(DecodeHeroName, StopsAtFirstNul) {
  const struct {
    Bytes bytes;
    const char* name;
  } cases[] = {
      {{0x41, 0x42, 0x00, 0x00}, "AB"},   {{0x41, 0x00, 0x42, 0x43}, "A"},
      {{0x00, 0x41, 0x42, 0x43}, ""},     {{0x41, 0x42, 0x43, 0x44}, "ABCD"},
      {{0x41, 0x20, 0x20, 0x20}, "A   "},  // stored blanks are part of the name
      {{0xD5, 0xC5, 0xC8, 0xFD}, "张三"}, {{0x41, 0xD5, 0xC5, 0x00}, "A张"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeHeroName(c.bytes), c.name) << Hex(c.bytes);
  }
}

// Whole characters are taken while they fit: in "A张三" the first two use three bytes and 三 needs
// two, so the last byte is 20. The emoji, which has no encoding here, becomes one 3F.
TEST(EncodeHeroName, FillsFourBytesWithBlanks) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"AB", {0x41, 0x42, 0x20, 0x20}},
      {"", {0x20, 0x20, 0x20, 0x20}},
      {"ABCD", {0x41, 0x42, 0x43, 0x44}},
      {"ABCDEF", {0x41, 0x42, 0x43, 0x44}},
      {"张三", {0xD5, 0xC5, 0xC8, 0xFD}},
      {"张三李", {0xD5, 0xC5, 0xC8, 0xFD}},
      {"AB张", {0x41, 0x42, 0xD5, 0xC5}},
      // A double-byte character that would be split becomes a blank, and nothing moves up
      // into its place.
      {"A张三", {0x41, 0xD5, 0xC5, 0x20}},
      {"A张三B", {0x41, 0xD5, 0xC5, 0x20}},
      {"ABC张", {0x41, 0x42, 0x43, 0x20}},
      {"😀A", {0x3F, 0x41, 0x20, 0x20}},
      {"A\xEF\x9E\x81", {0x41, 0x81, 0x20, 0x20}},  // an escaped lone byte goes back as itself
  };
  for (const auto& c : cases) {
    const HeroNameBytes bytes = EncodeHeroName(c.name);
    EXPECT_EQ(Hex(bytes), Hex(c.bytes)) << "name \"" << c.name << "\"";
  }
}

// Reading stops at a zero byte, so one inside a name would cut it short; it is stored as a blank.
// The strings with a zero carry explicit lengths because a plain literal would end there, and the
// overlong case is split so that A and B are not taken as hex digits.
TEST(EncodeHeroName, NeverWritesANulByte) {
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {std::string("A\0B", 3), {0x41, 0x20, 0x42, 0x20}},
      {std::string("\0", 1), {0x20, 0x20, 0x20, 0x20}},
      {"\xC0\x80"
       "AB",
       {0x3F, 0x3F, 0x41, 0x42}},  // an overlong NUL is no character at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(EncodeHeroName(c.name)), Hex(c.bytes)) << "name " << Hex(c.name);
  }
}

// Trailing blanks cannot be told from filling and are dropped, so "AB" and "AB  " read back alike;
// a leading blank stays.
TEST(StoredHeroName, IsWhatReadsBackWithoutTheFillingBlanks) {
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {
      {"AB", "AB"},
      {"AB  ", "AB"},
      {"", ""},
      {"ABCD", "ABCD"},
      {"张三", "张三"},
      {"张三李", "张三"},
      {"ABCDEF", "ABCD"},
      {"A张三", "A张"},
      {"😀A", "?A"},
      {" A", " A"},
      {"A\xEF\x9E\x81", "A\xEF\x9E\x81"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredHeroName(c.name), c.stored) << "name \"" << c.name << "\"";
  }
}

// A save with every field region set to known bytes and all else random.
class SaveFieldsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    original_ = SyntheticSave(42);
  }

  // Writes `save` (the original unless given) and opens it.
  void Open(const Bytes& save) {
    path_ = WriteSave(save);
    file_.Open(path_);
  }
  void Open() { Open(original_); }

  Bytes Written() {
    file_.Close();
    return ReadFileBytes(path_);
  }

  Bytes original_;
  SaveFile file_{openSave};
  std::filesystem::path path_;
};

TEST_F(SaveFieldsTest, HeroNameReadsAndWritesOnlyItsField) {
  Put(original_, layout::kHeroNameField.offset, Bytes{0xC7, 0xC7, 0xD2, 0xC1});
  Open();
  EXPECT_EQ(ReadHeroName(file_), "乔伊");
  WriteHeroName(file_, EncodeHeroName("AB"));
  Bytes expected = original_;
  Put(expected, layout::kHeroNameField.offset, Bytes{0x41, 0x42, 0x20, 0x20});
  EXPECT_TRUE(test::SameBytes(Written(), expected));
}

TEST_F(SaveFieldsTest, MoneyIsSignedLittleEndian) {
  const struct {
    Bytes bytes;
    std::int32_t money;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0},
      {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0x00, 0x00, 0x00, 0x80}, std::numeric_limits<std::int32_t>::min()},
      {{0xFF, 0xFF, 0xFF, 0x7F}, std::numeric_limits<std::int32_t>::max()},
      {{0x40, 0x9C, 0x00, 0x00}, 40000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bytes " + Hex(c.bytes));
    Bytes save = original_;
    Put(save, layout::kMoneyField.offset, c.bytes);
    Open(save);
    EXPECT_EQ(ReadMoney(file_), c.money);
    // Written over different bytes, the value must produce exactly these bytes.
    WriteMoney(file_, ~c.money);
    // The complement flips each bit, so all four bytes have to be written again; for 0 the file
    // holds FF FF FF FF in between. Unlike negation it cannot overflow at the smallest value.
    WriteMoney(file_, c.money);
    EXPECT_TRUE(test::SameBytes(Written(), save));
  }
}

// 01 02 00 04 gives two members whatever follows the zero, and 2A in seventh place is not read
// even when no zero came before it. Numbers such as 200 are handed back as stored.
TEST_F(SaveFieldsTest, PartyEndsAtFirstZeroOrSixthByte) {
  const struct {
    Bytes bytes;  // the six party bytes and the one behind them
    Bytes members;
  } cases[] = {
      {{1, 2, 0, 4, 5, 6, 7}, {1, 2}},
      {{0, 2, 3, 4, 5, 6, 7}, {}},
      {{81, 0, 0, 0, 0, 0, 0}, {81}},
      {{1, 2, 3, 4, 5, 6, 0x2A}, {1, 2, 3, 4, 5, 6}},
      {{200, 255, 82, 1, 1, 1, 1}, {200, 255, 82, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bytes " + Hex(c.bytes));
    Bytes save = original_;
    Put(save, layout::kPartyBytes.offset, c.bytes);
    Open(save);
    EXPECT_EQ(Hex(ReadParty(file_)), Hex(c.members));
    file_.Close();
  }
}

// A zero among the members keeps its place, so 4, 0, 9 is written as such, though reading it back
// would end after the 4.
TEST_F(SaveFieldsTest, WritePartyClearsThenPlacesMembersByPosition) {
  const struct {
    Bytes members;
    Bytes bytes;  // the six party bytes afterwards
  } cases[] = {
      {{}, {0, 0, 0, 0, 0, 0}},
      {{1, 2}, {1, 2, 0, 0, 0, 0}},
      {{4, 0, 9}, {4, 0, 9, 0, 0, 0}},
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}},  // a seventh must not reach the byte behind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("members " + Hex(c.members));
    Bytes save = original_;
    // Filling seven bytes with EE exposes a slot that was not cleared and a write past the sixth;
    // the expected bytes below replace six, so the seventh must still be EE.
    Put(save, layout::kPartyBytes.offset, Bytes(layout::kPartySize + 1, 0xEE));
    Open(save);
    WriteParty(file_, c.members);
    Put(save, layout::kPartyBytes.offset, c.bytes);
    EXPECT_TRUE(test::SameBytes(Written(), save));
  }
}

}  // namespace
}  // namespace osv
