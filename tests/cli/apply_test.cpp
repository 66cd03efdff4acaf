// `osvtool apply`: a document of the shape `show --json` prints changes exactly the keys it
// holds; `show --json` fed back changes nothing; a document that does not fit changes nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "savefile/layout.h"

namespace osv::cli::test {
namespace {

class ApplyTest : public CliTest {
 protected:
  std::string Document(const std::string& text, const std::string& name = "edits.json") {
    const auto path = dir() / name;
    WriteFileBytes(path, Bytes(text.begin(), text.end()));
    return path.string();
  }

  // Random bytes, with the regions that apply rewrites in the forms it writes them: a name
  // without NUL, a party of known characters with zeros behind, item lists with zeros behind.
  Bytes CanonicalSave() const {
    Bytes save = RandomSave();
    Put(save, layout::kHeroNameField.offset, Bytes{0x41, 0xD5, 0xC5, 0x42});
    Put(save, layout::kPartyBytes.offset, Bytes{0x51, 0x03, 0x00, 0x00, 0x00, 0x00});
    Bytes items(static_cast<std::size_t>(layout::kNormalItemSlots.length +
                                         layout::kSpecialItemSlots.length),
                0);
    const Bytes used{0x01, 0x09, 0x58, 0x10, 0x24, 0x09, 0xFF, 0xF0};
    std::copy(used.begin(), used.end(), items.begin());
    items[static_cast<std::size_t>(layout::kNormalItemSlots.length)] = 0xFF;
    Put(save, layout::kNormalItemSlots.offset, items);
    return save;
  }
};

// Whatever bytes a save holds, the document `show --json` prints for it is taken back by
// `apply`, from a file or from standard input, as no change at all: nothing written, no backup,
// the modification time kept.
TEST_F(ApplyTest, ShowJsonOfAnySaveAppliedBackChangesNothing) {
  // Laid over some of the random saves: names that stop early, do not decode or end in half a
  // character; parties beyond the roster or with bytes behind their end; item categories that
  // read as another, keys the catalogue lacks, bytes behind the lists' ends; runes and armour
  // beyond their lists.
  using Overlay = std::vector<std::pair<std::int64_t, Bytes>>;
  const Overlay odd[] = {
      {},
      {{layout::kHeroNameField.offset, {0x41, 0x00, 0x42, 0x43}}},
      {{layout::kHeroNameField.offset, {0xFF, 0x80, 0x41, 0xD5}}},
      {{layout::kHeroNameField.offset, {0x00, 0x00, 0x00, 0x00}}},
      {{layout::kHeroNameField.offset, {0x20, 0x41, 0x09, 0x20}}},
      {{layout::kPartyBytes.offset, {0x52, 0xFF, 0x01, 0x00, 0x07, 0x51}}},
      {{layout::kPartyBytes.offset, {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0B}}},
      {{layout::kPartyBytes.offset, {0x51, 0x51, 0x51, 0x51, 0x51, 0x51}}},
      {{layout::kNormalItemSlots.offset, {0x01, 0x03, 0x58, 0x10, 0x07, 0xF0, 0x00, 0x00, 0x13}},
       {layout::kSpecialItemSlots.offset, {0xFF, 0x00, 0x24}}},
      {{layout::kNormalItemSlots.offset, {0x01, 0x00}}, {layout::kSpecialItemSlots.offset, {0x00}}},
      {{layout::RecordOffset(0) + 20, {200, 255, 107, 0, 88, 255, 150}}},
  };
  constexpr std::uint32_t kSaves = 40;
  for (std::uint32_t i = 0; i < kSaves; ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    Bytes before = RandomSave(100, i);
    for (const auto& [offset, bytes] : odd[i % std::size(odd)]) Put(before, offset, bytes);
    const auto path = SavePath(before);
    // An hour back, as the file system keeps it (some keep coarser times than they are given).
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(path, anHourAgo);
    const auto earlier = std::filesystem::last_write_time(path);

    const RunResult shown = Osvtool({"show", path, "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Every other document comes on standard input, as a pipe hands it on.
    const RunResult result = i % 2 == 0 ? Osvtool({"apply", path, Document(shown.out)})
                                        : Osvtool({"apply", path, "-"}, {}, nullptr, shown.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, path + ": 给出的数值与存档相同, 没有写入\n");
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
    EXPECT_EQ(BackupCount(), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(path), earlier);
  }
}

TEST_F(ApplyTest, ChangesOnlyTheKeysPresent) {
  const struct {
    const char* document;
    std::vector<std::pair<std::int64_t, Bytes>> writes;
  } cases[] = {
      {R"({"money": 7})", {{layout::kMoneyField.offset, {7, 0, 0, 0}}}},
      {R"({"money": "&H10"})", {{layout::kMoneyField.offset, {16, 0, 0, 0}}}},
      {R"({"money": -2147483648})", {{layout::kMoneyField.offset, {0, 0, 0, 0x80}}}},
      {R"({"name": "AB"})", {{layout::kHeroNameField.offset, {0x41, 0x42, 0x20, 0x20}}}},
      {R"({"party": [{"number": 2, "name": "ignored"}, 81, "3"]})",
       {{layout::kPartyBytes.offset, {2, 81, 3, 0, 0, 0}}}},
      {R"({"party": []})", {{layout::kPartyBytes.offset, {0, 0, 0, 0, 0, 0}}}},
      {R"({"characters": [{"number": 6, "level": 300, "power": "&HFF", "luck": "+2"}]})",
       {{layout::RecordOffset(5), {0x2C, 0x01}},
        {layout::RecordOffset(5) + 12, {0xFF}},
        {layout::RecordOffset(5) + 18, {0x02}}}},
      {R"({"characters": [{"number": 6, "magic": [null, {"left": 1, "right": 20}]}]})",
       {{layout::RecordOffset(5) + 9, {0x24}}}},
      {R"({"characters": [{"number": 6, "runes": {"left": {"index": 3, "name": "x"}},
                           "armour": {"shield": 4, "helmet": {"index": 87}}}]})",
       {{layout::RecordOffset(5) + 23, {3}},
        {layout::RecordOffset(5) + 24, {87}},
        {layout::RecordOffset(5) + 26, {4}}}},
      // Without an index the first character of that name is meant.
      {R"({"characters": [{"name": "乔伊", "exp": -1}, {"number": 81, "exp": 1}]})",
       {{layout::RecordOffset(79) + 2, {0xFF, 0xFF}}, {layout::RecordOffset(80) + 2, {1, 0}}}},
      {R"({"items": {"normal": ["[0902]", {"key": "[1058]", "name": null}, "草药"]}})",
       {{layout::kNormalItemSlots.offset, {0x02, 0x09, 0x58, 0x10, 0x01, 0x09, 0, 0}}}},
      {R"({"items": {"special": ["[0925]", "[09ff]"]}})",
       {{layout::kSpecialItemSlots.offset, {0x25, 0xFF, 0x00}}}},
      {R"({"items": {}})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const Bytes before = CanonicalSave();
    const auto path = SavePath(before);
    const RunResult result = Osvtool({"apply", path, Document(c.document)});
    ASSERT_EQ(result.status, 0) << result.err;
    Bytes expected = before;
    for (const auto& [offset, bytes] : c.writes) Put(expected, offset, bytes);
    EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
  }
}

TEST_F(ApplyTest, AnEmptyDocumentTouchesNothing) {
  const Bytes before = CanonicalSave();
  const auto path = SavePath(before);
  const RunResult result = Osvtool({"apply", path, Document("{}")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "没有要修改的内容\n");
  EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
  EXPECT_EQ(BackupCount(), 0u);
}

TEST_F(ApplyTest, RefusesADocumentThatDoesNotFitAndWritesNothing) {
  std::string tooMany = R"({"items": {"normal": [)";
  for (int i = 0; i < 31; ++i) tooMany += std::string(i ? "," : "") + R"("[0901]")";
  tooMany += "]}}";
  std::string tooManySpecial = R"({"items": {"special": [)";
  for (int i = 0; i < 11; ++i) tooManySpecial += std::string(i ? "," : "") + R"("[0924]")";
  tooManySpecial += "]}}";
  const std::string edits = (dir() / "edits.json").string();  // named as given
  Bytes before = CanonicalSave();
  PutInRecord(before, 1, 20, Bytes{1, 2, 3, 4, 5, 6, 7});  // listed runes and armour
  const int weaponLevel = before[static_cast<std::size_t>(layout::RecordOffset(1) + 19)];
  const std::string otherLevel = std::to_string((weaponLevel + 1) % 256);

  const struct {
    std::string document;
    std::string message;
  } cases[] = {
      {R"({"money": 1)", edits + ": 不是有效的 JSON (第 12 字节)"},
      {"", edits + ": 不是有效的 JSON (第 1 字节)"},
      {R"([])", "/: 应为对象"},
      {R"({"monye": 1})", "/monye: 未知的键"},
      {R"({"money": true})", "/money: 应为数字或文本"},
      {R"({"money": 2147483648})", "/money 2147483648: 超出范围 (-2147483648..2147483647)"},
      {R"({"money": 18446744073709551615})",
       "/money 18446744073709551615: 超出范围 (-2147483648..2147483647)"},
      {R"({"money": "&H123456789"})", "/money &H123456789: 超出范围 (-2147483648..2147483647)"},
      // Numbers are whole, as on the command line.
      {R"({"money": 1e10})", "/money 10000000000.0: 不是整数"},
      {R"({"money": 2.5})", "/money 2.5: 不是整数"},
      {R"({"money": 2.0})", "/money 2.0: 不是整数"},
      {R"({"money": "abc"})", "/money abc: 不是整数"},
      {R"({"money": ""})", "/money : 不是整数"},
      {R"({"party": ["1.5"]})", "/party/0 1.5: 不是整数"},
      {R"({"characters": [{"number": 2, "luck": 2.5}]})", "/characters/0/luck 2.5: 不是整数"},
      {R"({"characters": [{"number": 2, "magic": [{"left": 0.5}]}]})",
       "/characters/0/magic/0/left 0.5: 不是整数"},
      {R"({"characters": [{"number": 2, "armour": {"body": "1x"}}]})",
       "/characters/0/armour/body 1x: 不是整数"},
      // A key twice in one object would lose one of its values.
      {R"({"money": 1, "money": 2})", "/money: 重复的键"},
      {R"({"characters": [{"number": 2}, {"number": 3, "luck": 1, "luck": 1}]})",
       "/characters/1/luck: 重复的键"},
      {R"({"characters": [{"number": 2, "runes": {"head": 1, "head": {"index": 2}}}]})",
       "/characters/0/runes/head: 重复的键"},
      {R"({"party": [[1, 2], {"number": 1, "number": 2}]})", "/party/1/number: 重复的键"},
      {R"({"items": {"normal": [], "special": [], "normal": []}})", "/items/normal: 重复的键"},
      {R"({"money": 1e400})", edits + ": 有超出范围的数字 (超过 ±1.8e308), 不是有效的修改文件"},
      {R"({"characters": [{"number": 2, "level": -1e999}]})",
       edits + ": 有超出范围的数字 (超过 ±1.8e308), 不是有效的修改文件"},
      {R"({"name": 5})", "/name: 应为文本"},
      {R"({"party": 1})", "/party: 应为数组"},
      {R"({"party": [1, 2, 3, 4, 5, 6, 7]})", "/party: 队伍最多6人"},
      {R"({"party": [82]})", "/party/0 82: 超出范围 (1..81)"},
      {R"({"party": [0]})", "/party/0 0: 超出范围 (1..81)"},
      {R"({"party": [{"name": "主角"}]})", "/party/0/number: 缺少"},
      {R"({"characters": [{"level": 1}]})", "/characters/0/number: 缺少"},
      {R"({"characters": [{"number": 82}]})", "/characters/0/number 82: 超出范围 (1..81)"},
      {R"({"characters": [{"number": 0}]})", "/characters/0/number 0: 超出范围 (1..81)"},
      {R"({"characters": [{"number": "主角"}]})", "/characters/0/number 主角: 不是整数"},
      // A document in the numbering of earlier versions is refused, never read one character off.
      {R"({"characters": [{"index": 1, "level": 1}]})", "/characters/0/index: 未知的键"},
      {R"({"characters": [{"number": 2, "level": 40000}]})",
       "/characters/0/level 40000: 超出范围 (-32768..32767)"},
      {R"({"characters": [{"number": 2, "power": 256}]})",
       "/characters/0/power 256: 超出范围 (0..255)"},
      {R"({"characters": [{"number": 2, "Level": 1}]})", "/characters/0/Level: 未知的键"},
      {R"({"characters": [{"number": 2}, {"number": 2}]})", "/characters/1: 角色 2 重复出现"},
      {R"({"characters": [{"number": 2, "weapon_level": )" + otherLevel + "}]}",
       "/characters/0/weapon_level " + otherLevel + ": 武器等级不能修改 (存档中为 " +
           std::to_string(weaponLevel) + ")"},
      {R"({"characters": [{"number": 2, "magic": [{"left": 16, "right": 0}]}]})",
       "/characters/0/magic/0 16/0: 超出范围 (左×16+右 0..255)"},
      {R"({"characters": [{"number": 2, "magic": [{}, {}, {}, {}, {}]}]})",
       "/characters/0/magic: 最多4行"},
      {R"({"characters": [{"number": 2, "runes": {"hand": {"index": 1}}}]})",
       "/characters/0/runes/hand: 未知的键"},
      {R"({"characters": [{"number": 2, "runes": {"head": {"index": 107}}}]})",
       "/characters/0/runes/head/index 107: 超出范围 (0..106)"},
      {R"({"characters": [{"number": 2, "armour": {"body": 88}}]})",
       "/characters/0/armour/body 88: 超出范围 (0..87)"},
      {R"({"items": {"normal": "[0901]"}})", "/items/normal: 应为数组"},
      {R"({"items": {"extra": []}})", "/items/extra: 未知的键"},
      {tooMany, "/items/normal: 普通物品最多30个"},
      {tooManySpecial, "/items/special: 特殊物品最多10个"},
      {R"({"items": {"normal": ["没有的东西"]}})", "/items/normal/0 没有的东西: 没有这个物品"},
      {R"({"items": {"normal": [{"name": "草药"}]}})", "/items/normal/0/key: 缺少"},
      // Keys whose slot would read back as another key, or end the list, are not stored.
      {R"({"items": {"normal": ["[0001]"]}})", "/items/normal/0 [0001]: 不能存入普通物品栏"},
      {R"({"items": {"normal": ["[1301]"]}})", "/items/normal/0 [1301]: 不能存入普通物品栏"},
      {R"({"items": {"special": ["[1001]"]}})", "/items/special/0 [1001]: 不能存入特殊物品栏"},
      {R"({"items": {"special": ["[0900]"]}})", "/items/special/0 [0900]: 不能存入特殊物品栏"},
      // All or nothing: the good money goes unwritten.
      {R"({"money": 5, "characters": [{"number": 3, "skill": -1}]})",
       "/characters/0/skill -1: 超出范围 (0..255)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const auto path = SavePath(before);
    const RunResult result = Osvtool({"apply", path, Document(c.document)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "osvtool: " + c.message + "\n");
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
    EXPECT_EQ(BackupCount(), 0u);
  }
  // On standard input the document is named as such.
  const auto path = SavePath(before);
  const RunResult piped = Osvtool({"apply", path, "-"}, {}, nullptr, R"({"money": 1)");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "osvtool: 标准输入: 不是有效的 JSON (第 12 字节)\n");
  EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
}

TEST_F(ApplyTest, AnEditsFileThatCannotBeReadIsAFileError) {
  const Bytes before = CanonicalSave();
  const auto path = SavePath(before);
  for (const auto& edits : {(dir() / "missing.json").string(), dir().string()}) {
    SCOPED_TRACE(edits);
    const RunResult result = Osvtool({"apply", path, edits});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("osvtool: 无法打开修改文件")) << result.err;
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
  }
  EXPECT_EQ(Osvtool({"apply", path}).status, 1);
}

}  // namespace
}  // namespace osv::cli::test
