// `osvtool set`: every option changes exactly the bytes of its field, and only where its value
// differs from what the file holds; a value that does not convert leaves the file and its folder
// alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli_test_support.h"
#include "savefile/layout.h"

namespace osv::cli::test {
namespace {

// Counts from 0, as PutInRecord and Roster() do; on the command line the same character is
// kCharacter + 1, here 8.
constexpr int kCharacter = 7;

// Each test builds a save, runs `set` through the helper here and compares the whole file with the
// old bytes plus the expected change. Comparing everything is what proves that neighbouring fields
// stay alone.
class SetTest : public CliTest {
 protected:
  RunResult Set(const std::string& path, const std::vector<std::string>& options) {
    std::vector<std::string> args{"set", path};
    // The path comes directly after the command and the options keep their order, which matters
    // because a character's options apply to the --character before them.
    args.insert(args.end(), options.begin(), options.end());
    return Osvtool(args);
  }
};

TEST_F(SetTest, EachCharacterOptionWritesOnlyItsFieldsBytes) {
  // Two-byte fields are stored low byte first and in two's complement: 300 is 012C and becomes 2C
  // 01, -32768 is 8000 and becomes 00 80. A magic byte is left × 16 + right: 3/10 gives 58 or 3A,
  // 1/20 gives 36 or 24, and -1/24 gives 8.
  const struct {
    std::vector<std::string> options;
    int within;  // offset in the record
    Bytes bytes;
  } cases[] = {
      {{"--level", "300"}, 0, {0x2C, 0x01}},
      {{"--level", "-1"}, 0, {0xFF, 0xFF}},
      {{"--level", "32767"}, 0, {0xFF, 0x7F}},
      {{"--level", "-32768"}, 0, {0x00, 0x80}},
      {{"--level", "+300"}, 0, {0x2C, 0x01}},
      {{"--level", "0002"}, 0, {0x02, 0x00}},
      {{"--exp", "&HFFFF"}, 2, {0xFF, 0xFF}},  // four hex digits are the field's 16 bits
      {{"--exp", "&h7fff"}, 2, {0xFF, 0x7F}},
      {{"--life-left", "12"}, 4, {0x0C, 0x00}},
      {{"--life-right", "-0"}, 6, {0x00, 0x00}},
      {{"--power", "255"}, 12, {0xFF}},
      {{"--magic-power", "&H0FF"}, 13, {0xFF}},
      {{"--defence", "0"}, 14, {0x00}},
      {{"--magic-defence", "&HFF"}, 15, {0xFF}},
      {{"--skill", "0"}, 16, {0x00}},
      {{"--speed", "100"}, 17, {0x64}},
      {{"--luck", "+0"}, 18, {0x00}},
      {{"--magic", "1=3/10"}, 8, {0x3A}},
      {{"--magic", "2=1/20"}, 9, {0x24}},    // the right number carries
      {{"--magic", "3=-1/24"}, 10, {0x08}},  // only the sum is range-checked
      {{"--magic", "4=15/15"}, 11, {0xFF}},
      {{"--rune", "weapon=106"}, 20, {0x6A}},
      {{"--rune", "head=0"}, 21, {0x00}},
      {{"--rune", "right=32"}, 22, {0x20}},
      {{"--rune", "3=90"}, 23, {0x5A}},
      {{"--rune", "left=&H10"}, 23, {0x10}},
      {{"--armour", "helmet=87"}, 24, {0x57}},
      {{"--armour", "body=31"}, 25, {0x1F}},
      {{"--armour", "2=0"}, 26, {0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    // The output is not checked here: the random field may already hold the value, in which case
    // nothing is written and the expected bytes still match.
    const Bytes before = RandomSave();
    const auto path = SavePath(before);
    std::vector<std::string> options{"--character", std::to_string(kCharacter + 1)};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const RunResult result = Set(path, options);
    ASSERT_EQ(result.status, 0) << result.err;
    Bytes expected = before;
    // For a two-byte field both bytes are expected, so a leftover high byte would show: level 2
    // must give 02 00, not 02 and a random byte.
    PutInRecord(expected, kCharacter, c.within, c.bytes);
    EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
  }
}

TEST_F(SetTest, NameMoneyAndPartyWriteOnlyTheirRegions) {
  // The name is four bytes in code page 936, filled up with spaces, and "张三李" is cut to its first
  // two characters. Money is four bytes, low byte first, so &H10000 becomes 00 00 01 00. The party
  // is six bytes, one number each with zeros behind, and it may name a character twice, as in
  // 81,81.
  const struct {
    std::vector<std::string> options;
    // Counted from the start of the file, unlike `within` in the test above, which counts from the
    // start of a record.
    std::int64_t offset;
    Bytes bytes;
  } cases[] = {
      {{"--name", "AB"}, layout::kHeroNameField.offset, {0x41, 0x42, 0x20, 0x20}},
      {{"--name", "张三李"}, layout::kHeroNameField.offset, {0xD5, 0xC5, 0xC8, 0xFD}},
      {{"--name", ""}, layout::kHeroNameField.offset, {0x20, 0x20, 0x20, 0x20}},
      {{"--money", "-1"}, layout::kMoneyField.offset, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{"--money", "2147483647"}, layout::kMoneyField.offset, {0xFF, 0xFF, 0xFF, 0x7F}},
      {{"--money", "-2147483648"}, layout::kMoneyField.offset, {0x00, 0x00, 0x00, 0x80}},
      {{"--money", "&H10000"}, layout::kMoneyField.offset, {0x00, 0x00, 0x01, 0x00}},
      {{"--money", "&HFFFFFFFF"}, layout::kMoneyField.offset, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{"--party", "1,81"}, layout::kPartyBytes.offset, {0x01, 0x51, 0, 0, 0, 0}},
      {{"--party", "81,81"}, layout::kPartyBytes.offset, {0x51, 0x51, 0, 0, 0, 0}},
      {{"--party", "1,2,3,4,5,6"}, layout::kPartyBytes.offset, {1, 2, 3, 4, 5, 6}},
      {{"--party", "&H51,+2"}, layout::kPartyBytes.offset, {0x51, 0x02, 0, 0, 0, 0}},
      {{"--party", ""}, layout::kPartyBytes.offset, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    // Fields that differ from every value given, so that each case writes.
    Bytes before = RandomSave();
    Put(before, layout::kHeroNameField.offset, Bytes{0x57, 0x58, 0x59, 0x5A});
    Put(before, layout::kMoneyField.offset, Bytes{0x39, 0x30, 0x00, 0x00});
    // The party reads as 7 and 8 and ends at the zero. The three bytes behind it are leftovers,
    // and each case shows that a written party replaces them too.
    Put(before, layout::kPartyBytes.offset, Bytes{7, 8, 0, 0x33, 0x44, 0x55});
    const auto path = SavePath(before);
    const RunResult result = Set(path, c.options);
    ASSERT_EQ(result.status, 0) << result.err;
    Bytes expected = before;
    Put(expected, c.offset, c.bytes);
    EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
  }
}

TEST_F(SetTest, NameAndPartyAreNormalisedOnlyWhenWritten) {
  Bytes before = RandomSave();
  // The name ends at its first NUL instead of being filled with spaces, and the party has
  // leftovers behind its zero. Both read normally but differ from the bytes a write would produce,
  // which makes an unwanted rewrite visible.
  Put(before, layout::kHeroNameField.offset, Bytes{0x41, 0x00, 0x00, 0x00});
  Put(before, layout::kPartyBytes.offset, Bytes{0x01, 0x52, 0x00, 0x07, 0x08, 0x09});
  const auto path = SavePath(before);

  // A run that changes another field must copy the name and the party byte for byte. `expected` is
  // carried from run to run, so each later check includes the earlier writes.
  ASSERT_EQ(Set(path, {"--money", "5"}).status, 0);
  Bytes expected = before;
  Put(expected, layout::kMoneyField.offset, Bytes{5, 0, 0, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");

  // The name and the party as they read ("A", 1 and 82) are no change, whatever lies behind them.
  const RunResult same = Set(path, {"--name", "A", "--party", "1,82"});
  // 82 lies beyond the roster's 81 but is accepted, because the file's party already holds it.
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, path + ": 给出的数值与存档相同, 没有写入\n");
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");

  ASSERT_EQ(Set(path, {"--name", "B", "--party", "1"}).status, 0);
  // Now that the name and the party do change, their whole regions are rewritten: spaces replace
  // the NULs, and zeros replace 82 and the leftovers.
  Put(expected, layout::kHeroNameField.offset, Bytes{0x42, 0x20, 0x20, 0x20});
  Put(expected, layout::kPartyBytes.offset, Bytes{0x01, 0, 0, 0, 0, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

TEST_F(SetTest, WritesOnlyTheValuesThatDifferFromWhatTheFileHolds) {
  Bytes before = RandomSave();
  Put(before, layout::kHeroNameField.offset, Bytes{0x41, 0x00, 0x00, 0x00});  // "A", NUL-filled
  Put(before, layout::kPartyBytes.offset, Bytes{0x01, 0x52, 0x00, 0x07, 0x08, 0x09});
  Put(before, layout::kMoneyField.offset, Bytes{0x10, 0x27, 0x00, 0x00});  // 10000
  PutInRecord(before, kCharacter, 0, Bytes{0x2C, 0x01});                   // level 300
  PutInRecord(before, kCharacter, 8, Bytes{0x3A});                         // magic row 1: 3/10
  PutInRecord(before, kCharacter, 18, Bytes{9});                           // luck
  PutInRecord(before, kCharacter, 20, Bytes{200});                         // weapon rune, unlisted
  PutInRecord(before, kCharacter, 24, Bytes{150});                         // helmet, unlisted
  // Luck of the following character, so that one command can address two characters and change one
  // of them or neither.
  PutInRecord(before, kCharacter + 1, 18, Bytes{2});
  const std::string character = std::to_string(kCharacter + 1);
  const std::string next = std::to_string(kCharacter + 2);
  const struct {
    std::vector<std::string> options;
    // The text expected behind the path in the success message. It names the parts that were
    // written and leaves out values that were given but unchanged, such as the money in the case
    // with name B.
    std::string written;  // empty: nothing
    // The default lets the cases that write nothing leave this out; the expected file is then the
    // old one.
    std::vector<std::pair<std::int64_t, Bytes>> writes = {};
  } cases[] = {
      {{"--name", "A"}, ""},
      {{"--name", "A  "}, ""},
      {{"--money", "10000"}, ""},
      {{"--money", "&H2710", "--party", "1,82"}, ""},
      {{"--character", character, "--level", "+300", "--luck", "9", "--rune", "weapon=200",
        "--armour", "helmet=150"},
       ""},
      {{"--character", next, "--luck", "2", "--character", character, "--magic", "1=3/10"}, ""},
      {{"--money", "10000", "--name", "B"},
       "主角名",
       {{layout::kHeroNameField.offset, {0x42, 0x20, 0x20, 0x20}}}},
      {{"--character", character, "--level", "300", "--character", next, "--luck", "3"},
       "角色 " + next + " " + Roster()[kCharacter + 1],
       {{layout::RecordOffset(kCharacter + 1) + 18, {3}}}},
      // 82 stays where the file's party holds it; the bytes behind the party's end go.
      {{"--party", "1,82,3", "--money", "10000"},
       "队伍",
       {{layout::kPartyBytes.offset, {0x01, 0x52, 0x03, 0x00, 0x00, 0x00}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    const auto path = SavePath(before);
    // Backups of earlier cases stay in the folder, so a run that writes nothing is recognised by
    // an unchanged count, not by a count of zero.
    const std::size_t backups = BackupCount();
    const RunResult result = Set(path, c.options);
    ASSERT_EQ(result.status, 0) << result.err;
    Bytes expected = before;
    for (const auto& [offset, bytes] : c.writes) Put(expected, offset, bytes);
    EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
    if (c.written.empty()) {
      EXPECT_EQ(result.out, path + ": 给出的数值与存档相同, 没有写入\n");
      EXPECT_EQ(BackupCount(), backups);
    } else {
      EXPECT_EQ(result.out, "已写入 " + path + ": " + c.written + "\n");
    }
  }
}

// The same for `set --name` and for the name in an `apply` document.
TEST_F(SetTest, SaysOnStandardErrorWhatANameThatDoesNotFitIsStoredAs) {
  const std::string why =
      " (主角名只有 4 个字节: 两个汉字或四个字母, 代码页 936 没有的字符存为 \"?\")\n";
  // A two-byte character is not split: in "A张三" the letter and "张" take three bytes, "三" no longer
  // fits, and a space fills the fourth. A character outside the code page becomes one "?" byte.
  // Spaces at the end are the same as the filling, so "AB  " counts as fitting.
  const struct {
    std::string name;
    Bytes bytes;
    std::string storedAs;  // empty when the name fits
  } cases[] = {
      {"张三李", {0xD5, 0xC5, 0xC8, 0xFD}, "张三"}, {"ABCDE", {0x41, 0x42, 0x43, 0x44}, "ABCD"},
      {"A张三", {0x41, 0xD5, 0xC5, 0x20}, "A张"},   {"😀A", {0x3F, 0x41, 0x20, 0x20}, "?A"},
      {"张三", {0xD5, 0xC5, 0xC8, 0xFD}, ""},       {"AB  ", {0x41, 0x42, 0x20, 0x20}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes before = RandomSave();
    // "ZZZZ" equals none of the stored names, so every case really writes.
    Put(before, layout::kHeroNameField.offset, Bytes{0x5A, 0x5A, 0x5A, 0x5A});
    Bytes expected = before;
    Put(expected, layout::kHeroNameField.offset, c.bytes);
    const auto edits = dir() / "edits.json";
    const std::string document = nlohmann::json{{"name", c.name}}.dump();
    WriteFileBytes(edits, Bytes(document.begin(), document.end()));
    // Both commands must store the same bytes and differ only in the label of their message. The
    // empty string at index 1 keeps the place of the save's path, which is filled in below.
    for (const auto& [label, args] :
         {std::pair{"--name", std::vector<std::string>{"set", "", "--name", c.name}},
          std::pair{"/name", std::vector<std::string>{"apply", "", edits.string()}}}) {
      std::vector<std::string> run = args;
      // The save is written afresh for each command; otherwise `apply` would find the name already
      // stored by `set` and have nothing to write.
      run[1] = SavePath(before);
      const RunResult result = Osvtool(run);
      // A name that was cut or changed is still a success: the message is a notice, and the file
      // is written.
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, c.storedAs.empty() ? ""
                                               : "osvtool: " + std::string(label) + " " + c.name +
                                                     ": 存为 \"" + c.storedAs + "\"" + why);
      EXPECT_EQ(FirstDifference(expected, OnDisk(run[1])), "");
    }
  }
}

TEST_F(SetTest, CharacterIsChosenByIndexOrByFirstMatchingName) {
  const Bytes before = RandomSave();
  const auto path = SavePath(before);
  // --money belongs to no character and does not end the choice made by --character: the rune and
  // the armour behind it still go to the same record.
  const RunResult result = Set(path, {"--character", "乔伊", "--level", "1", "--power", "2",
                                      "--money", "3", "--rune", "left=4", "--armour", "shield=5"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("角色 80 乔伊"), std::string::npos) << result.out;
  Bytes expected = before;
  // The name resolves to number 80, which is record 79. Within the record, the left rune is at 20
  // + 3 = 23 and the shield at 24 + 2 = 26.
  PutInRecord(expected, 79, 0, Bytes{1, 0});
  PutInRecord(expected, 79, 12, Bytes{2});
  PutInRecord(expected, 79, 23, Bytes{4});
  PutInRecord(expected, 79, 26, Bytes{5});
  Put(expected, layout::kMoneyField.offset, Bytes{3, 0, 0, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");

  // Number 81, the last one the command accepts, is record 80.
  ASSERT_EQ(Set(path, {"--character", "81", "--luck", "9"}).status, 0);
  PutInRecord(expected, 80, 18, Bytes{9});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

TEST_F(SetTest, AnIndexThatNoListNamesCanOnlyBeKept) {
  Bytes before = RandomSave();
  PutInRecord(before, kCharacter, 20, Bytes{200});  // weapon rune
  PutInRecord(before, kCharacter, 24, Bytes{150});  // helmet
  const auto path = SavePath(before);
  const std::string character = std::to_string(kCharacter + 1);

  // 200 and 150 are beyond the lists, which end at 106 and 87, but they equal what the file holds
  // and therefore pass. The level makes this a run that writes, so the two bytes are shown to
  // survive a real write.
  const RunResult kept = Set(path, {"--character", character, "--rune", "weapon=200", "--armour",
                                    "helmet=150", "--level", "3"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  Bytes expected = before;
  PutInRecord(expected, kCharacter, 0, Bytes{3, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");

  // Holding one unlisted value does not open the range for others: 201 is refused although the
  // slot holds 200.
  EXPECT_EQ(Set(path, {"--character", character, "--rune", "weapon=201"}).err,
            "osvtool: --rune weapon=201: 超出范围 (0..106)\n");
  EXPECT_EQ(Set(path, {"--character", character, "--armour", "helmet=151"}).err,
            "osvtool: --armour helmet=151: 超出范围 (0..87)\n");
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

TEST_F(SetTest, RefusesEveryValueBeyondItsRangeAndWritesNothing) {
  const std::string character = std::to_string(kCharacter + 1);
  // A value this long also exceeds the largest double, about 1.8e308, so it checks that the range
  // error does not depend on the number fitting a numeric type.
  std::string huge(401, '0');  // 1 and 400 zeros, beyond any field
  huge[0] = '1';
  // Many cases sit one step outside a limit, such as 32768, 256 or rune 107. For magic the sum
  // counts: 16/0 and 15/16 both make 256. &HFFFFF has five digits, so it is not taken as a 16-bit
  // pattern as &HFFFF is for --exp, and its value of 1048575 is out of range.
  const struct {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {{"--character", character, "--level", "32768"}, "--level 32768: 超出范围 (-32768..32767)"},
      {{"--character", character, "--level", "-32769"}, "--level -32769: 超出范围 (-32768..32767)"},
      {{"--character", character, "--exp", "40000"}, "--exp 40000: 超出范围 (-32768..32767)"},
      {{"--character", character, "--life-left", "99999999999"},
       "--life-left 99999999999: 超出范围 (-32768..32767)"},
      {{"--character", character, "--life-right", huge},
       "--life-right " + huge + ": 超出范围 (-32768..32767)"},
      {{"--character", character, "--exp", "&HFFFFF"}, "--exp &HFFFFF: 超出范围 (-32768..32767)"},
      {{"--character", character, "--power", "256"}, "--power 256: 超出范围 (0..255)"},
      {{"--character", character, "--magic-power", "-1"}, "--magic-power -1: 超出范围 (0..255)"},
      {{"--character", character, "--defence", "&HFFFF"}, "--defence &HFFFF: 超出范围 (0..255)"},
      {{"--character", character, "--skill", "&H100"}, "--skill &H100: 超出范围 (0..255)"},
      {{"--character", character, "--magic", "1=16/0"},
       "--magic 1=16/0: 超出范围 (左×16+右 0..255)"},
      {{"--character", character, "--magic", "2=15/16"},
       "--magic 2=15/16: 超出范围 (左×16+右 0..255)"},
      {{"--character", character, "--magic", "0=1/1"}, "--magic 0=1/1: 行超出范围 (1..4)"},
      {{"--character", character, "--magic", "5=1/1"}, "--magic 5=1/1: 行超出范围 (1..4)"},
      {{"--character", character, "--magic", "1=3"}, "--magic 1=3: 应为 行=左/右"},
      {{"--character", character, "--rune", "weapon=107"}, "--rune weapon=107: 超出范围 (0..106)"},
      {{"--character", character, "--rune", "head=256"}, "--rune head=256: 超出范围 (0..106)"},
      {{"--character", character, "--rune", "head=-1"}, "--rune head=-1: 超出范围 (0..106)"},
      {{"--character", character, "--rune", "hand=1"},
       "--rune hand=1: 未知的槽 (weapon|head|right|left 或 0..3)"},
      {{"--character", character, "--rune", "4=1"},
       "--rune 4=1: 未知的槽 (weapon|head|right|left 或 0..3)"},
      {{"--character", character, "--armour", "shield=88"}, "--armour shield=88: 超出范围 (0..87)"},
      {{"--character", character, "--armour", "3=1"},
       "--armour 3=1: 未知的槽 (helmet|body|shield 或 0..2)"},
      {{"--character", character, "--armour", "body"}, "--armour body: 应为 槽=编号"},
      {{"--money", "2147483648"}, "--money 2147483648: 超出范围 (-2147483648..2147483647)"},
      {{"--money", "-2147483649"}, "--money -2147483649: 超出范围 (-2147483648..2147483647)"},
      {{"--money", "99999999999999999999"},
       "--money 99999999999999999999: 超出范围 (-2147483648..2147483647)"},
      {{"--money", "&H123456789"}, "--money &H123456789: 超出范围 (-2147483648..2147483647)"},
      {{"--party", "0"}, "--party 0: 超出范围 (1..81)"},
      {{"--party", "1,82"}, "--party 82: 超出范围 (1..81)"},
      {{"--party", "1,2,3,4,5,6,7"}, "--party: 队伍最多6人"},
      {{"--character", "82", "--level", "1"}, "--character 82: 超出范围 (1..81)"},
      {{"--character", "0", "--level", "1"}, "--character 0: 超出范围 (1..81)"},
      {{"--character", "-1", "--level", "1"}, "--character -1: 超出范围 (1..81)"},
      {{"--character", "99999999999", "--level", "1"}, "--character 99999999999: 超出范围 (1..81)"},
      {{"--character", "无名氏", "--level", "1"}, "--character 无名氏: 没有这个角色"},
      {{"--level", "1"}, "--level: 须写在指定角色的 --character 之后"},
      {{"--weapon-level", "1"}, "未知选项 --weapon-level"},
      {{"--character", "7"}, "set: 没有要修改的内容 (见 osvtool set --help)"},
      {{}, "set: 没有要修改的内容 (见 osvtool set --help)"},
      // One bad value among good ones stops them all.
      {{"--money", "5", "--name", "AB", "--party", "1", "--character", "1", "--speed", "9",
        "--power", "256"},
       "--power 256: 超出范围 (0..255)"},
  };
  Bytes before = RandomSave();
  // The seven bytes are the four runes from offset 20 and the three armour pieces from 24. With
  // random bytes a slot might already hold 107 or 88, and the value would be accepted as
  // unchanged.
  PutInRecord(before, kCharacter, 20, Bytes{1, 2, 3, 4, 5, 6, 7});  // listed runes and armour
  // A party of listed characters: a number beyond the roster that the party holds may stay.
  Put(before, layout::kPartyBytes.offset, Bytes{1, 2, 0, 0, 0, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    const auto path = SavePath(before);
    const RunResult result = Set(path, c.options);
    EXPECT_EQ(result.status, 1);
    // The message is compared whole, so it must quote the value as it was typed and be the single
    // line on standard error.
    EXPECT_EQ(result.err, "osvtool: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
    // Zero holds across the whole loop because no case gets as far as writing. In the last case
    // the bad value comes after several good ones, so values must all be converted before the
    // first write or backup.
    EXPECT_EQ(BackupCount(), 0u);
  }
}

}  // namespace
}  // namespace osv::cli::test
