// `osvtool show`: the save's fields and one character's sheet as text and as JSON, with
// numbers that no list names shown as numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli_test_support.h"
#include "savefile/layout.h"
#include "savefile/save_folder.h"

namespace osv::cli::test {
namespace {

using Json = nlohmann::json;

// Keys in the order printed, which a plain json would sort.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  // items() walks an ordered_json in the order of the parsed text. The argument has to come from
  // ordered_json::parse, because a plain Json would hand over keys already sorted.
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

class ShowTest : public CliTest {
 protected:
  // Known bytes in every region that show reads, random bytes everywhere else.
  Bytes KnownSave() const {
    // The random bytes go in first and the known ones over them, so that a field read from a wrong
    // offset gives a wrong value rather than an inconspicuous zero.
    Bytes save = RandomSave();
    // Two GBK characters of two bytes each. No zero ends them and random bytes follow, so the
    // expected 张三 comes out only if the name stops after its fourth byte.
    Put(save, layout::kHeroNameField.offset, Bytes{0xD5, 0xC5, 0xC8, 0xFD});  // 张三
    // Little-endian two's complement: the bytes read as 0xFFFFFFFB, which is 2^32 - 5, so -5 when
    // signed.
    Put(save, layout::kMoneyField.offset, Bytes{0xFB, 0xFF, 0xFF, 0xFF});     // -5
    // One roster number a byte: 1, 81 (0x51) and 82 (0x52). The zero in fourth place ends the
    // party, so 7 and 8 behind it must not be shown.
    Put(save, layout::kPartyBytes.offset, Bytes{0x01, 0x51, 0x52, 0x00, 0x07, 0x08});
    // A normal slot is two bytes, number then category, while the printed key puts the category
    // first: 0x24, 0x09 is [0924]. The last pair has a number, 7, but its zero category still ends
    // the list.
    Put(save, layout::kNormalItemSlots.offset,
        Bytes{0x01, 0x10,    // [1001]
              0x58, 0x10,    // [1058], not in the catalogue
              0x24, 0x09,    // a special item in the normal list
              0x07, 0x00});  // category 0 ends the list
    // A special slot is the number alone, and category 09 is implied: 0x24 is [0924] and 0x01 is
    // [0901]. The zero ends the list.
    Put(save, layout::kSpecialItemSlots.offset, Bytes{0x24, 0x01, 0x00});
    // Character 0: every field distinct, some indices beyond their lists.
    PutInRecord(save, 0, 0, Bytes{0xFF, 0xFF,                       // level -1
                                  0x40, 0x9C,                       // exp -25536
                                  100,  0,    200,  0,              // life 100/200
                                  0x3A, 0x00, 0xFF, 0x12,           // magic 3/10, 0/0, 15/15, 1/2
                                  1,    2,    3,    4,    5, 6, 7,  // power .. luck
                                  9,                                // weapon level
                                  0,    106,  107,  32,             // runes
                                  0,    87,   200});                // armour
    return save;
  }
};

TEST_F(ShowTest, PrintsNameMoneyPartyAndBothItemLists) {
  const auto path = SavePath(KnownSave());
  const RunResult result = Osvtool({"show", path});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "主角名: 张三\n"
            "金钱: -5\n"
            "队伍 (3/6):\n"
            "  1 主角\n"
            "  81 乔伊\n"
            "  82\n"
            "普通物品 (3/30):\n"
            "  [1001]头巾\n"
            "  [1058](未能识别)\n"
            "  [0924]布[特殊]\n"
            "特殊物品 (2/10):\n"
            "  [0924]布[特殊]\n"
            "  [0901]草药\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(ShowTest, ControlBytesOfTheStoredNameNeverReachTheTerminal) {
  // Each control byte is expected as four visible characters, while printable bytes stay as they
  // are. In the last name 0x0A becomes \x0A, the B behind it is the letter, and the zero ends the
  // name without being shown.
  const struct {
    Bytes name;
    const char* shown;
  } cases[] = {
      {{0x1B, '[', '2', 'J'}, "\\x1B[2J"},  // clear screen
      {{'A', 0x07, 0x0D, 0x7F}, "A\\x07\\x0D\\x7F"},
      {{'A', 0x0A, 'B', 0x00}, "A\\x0AB"},
  };
  for (const auto& c : cases) {
    Bytes save = KnownSave();
    Put(save, layout::kHeroNameField.offset, c.name);
    const RunResult result = Osvtool({"show", SavePath(save)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(std::string("主角名: ") + c.shown + "\n")) << result.out;
    // JSON keeps the name exactly, escaped in its own way.
    const Json json = Json::parse(Osvtool({"show", SavePath(save), "--json"}).out);
    // Compared as hex to keep control bytes readable in a failure. The stored name is cut at its
    // first zero: 41 0A 42 00 must give 41 0A 42.
    EXPECT_EQ(Hex(json["name"].get<std::string>()),
              Hex(std::string(c.name.begin(), std::find(c.name.begin(), c.name.end(), 0))));
  }
}

TEST_F(ShowTest, PrintsOneCharactersSheet) {
  const auto path = SavePath(KnownSave());
  // Worked from the record in KnownSave: exp 40 9C is 0x9C40 = 40000, and as a signed 16-bit
  // number 40000 - 65536 = -25536. A magic byte holds left and right in its high and low half, so
  // 3A is 3/10. Runes 106 and 32 share a name and differ only in index; rune 107 and shield 200
  // have no name and stand as bare numbers.
  const std::string expected =
      "角色 1 主角\n"
      "等级: -1\n"
      "EXP: -25536\n"
      "生命: 100/200\n"
      "力: 1\n魔: 2\n守: 3\n魔守: 4\n技: 5\n速: 6\n运: 7\n"
      "魔法1: 3/10\n魔法2: 0/0\n魔法3: 15/15\n魔法4: 1/2\n"
      "武器等级: 9\n"
      "武器纹章: 0 [没有装备]\n"
      "头部纹章: 106 假的封印球\n"
      "右手纹章: 107\n"
      "左手纹章: 32 假的封印球\n"
      "头盔: 0 [没有]\n"
      "铠甲: 87 " +
      GearList()[87] +
      "\n"
      "盾: 200\n";
  for (const char* selector : {"1", "+1", "&H1", "主角"}) {
    SCOPED_TRACE(selector);
    const RunResult result = Osvtool({"show", path, "--character", selector});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
  }
}

TEST_F(ShowTest, JsonHoldsEveryFieldWithUnknownValuesAsNumbers) {
  const auto path = SavePath(KnownSave());
  const RunResult result = Osvtool({"show", path, "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Json json = Json::parse(result.out);
  // Parsed twice because the plain Json compares objects without regard to key order, while the
  // ordered one keeps that order for Keys.
  const auto ordered = nlohmann::ordered_json::parse(result.out);

  EXPECT_EQ(Keys(ordered),
            (std::vector<std::string>{"name", "money", "party", "characters", "items"}));
  EXPECT_EQ(json["name"], "张三");
  EXPECT_EQ(json["money"], -5);
  EXPECT_EQ(json["party"], Json::parse(R"([{"number": 1, "name": "主角"},
                                           {"number": 81, "name": "乔伊"},
                                           {"number": 82, "name": null}])"));
  EXPECT_EQ(json["items"], Json::parse(R"({
      "normal": [{"key": "[1001]", "name": "头巾"}, {"key": "[1058]", "name": null},
                 {"key": "[0924]", "name": "布[特殊]"}],
      "special": [{"key": "[0924]", "name": "布[特殊]"}, {"key": "[0901]", "name": "草药"}]})"));

  ASSERT_EQ(json["characters"].size(), 81u);
  for (std::size_t i = 0; i < 81; ++i) EXPECT_EQ(json["characters"][i]["number"], i + 1);
  const Json& hero = json["characters"][0];
  EXPECT_EQ(Keys(ordered["characters"][0]),
            (std::vector<std::string>{"number", "name", "level", "exp", "life_left", "life_right",
                                      "power", "magic_power", "defence", "magic_defence", "skill",
                                      "speed", "luck", "magic", "weapon_level", "runes",
                                      "armour"}));
  // An index that no list names keeps its number and gets a null name, as rune 107 does.
  Json expected = Json::parse(R"({
      "number": 1, "name": "主角", "level": -1, "exp": -25536, "life_left": 100,
      "life_right": 200, "power": 1, "magic_power": 2, "defence": 3, "magic_defence": 4,
      "skill": 5, "speed": 6, "luck": 7,
      "magic": [{"left": 3, "right": 10}, {"left": 0, "right": 0}, {"left": 15, "right": 15},
                {"left": 1, "right": 2}],
      "weapon_level": 9,
      "runes": {"weapon": {"index": 0, "name": "[没有装备]"},
                "head": {"index": 106, "name": "假的封印球"},
                "right": {"index": 107, "name": null},
                "left": {"index": 32, "name": "假的封印球"}},
      "armour": {"helmet": {"index": 0, "name": "[没有]"},
                 "body": {"index": 87, "name": null},
                 "shield": {"index": 200, "name": null}}})");
  // The raw string cannot hold a computed value, so the body's name is null in it until the
  // catalogue's entry 87 replaces it.
  expected["armour"]["body"]["name"] = GearList()[87];
  EXPECT_EQ(hero, expected);
  EXPECT_EQ(json["characters"][79]["name"], "乔伊");
}

TEST_F(ShowTest, JsonOfOneCharacterIsTheDocumentWithOnlyThatCharacter) {
  const auto path = SavePath(KnownSave());
  const RunResult whole = Osvtool({"show", path, "--json"});
  const RunResult one = Osvtool({"show", path, "--character", "乔伊", "--json"});
  ASSERT_EQ(one.status, 0) << one.err;
  const Json json = Json::parse(one.out);
  EXPECT_EQ(Keys(nlohmann::ordered_json::parse(one.out)), std::vector<std::string>{"characters"});
  ASSERT_EQ(json["characters"].size(), 1u);
  // Numbers 80 and 81 are both named 乔伊, as the test above shows. Selecting by that name gives one
  // character, the first of the two, which is number 80 at index 79.
  EXPECT_EQ(json["characters"][0], Json::parse(whole.out)["characters"][79]);
}

TEST_F(ShowTest, RefusesUnknownCharactersAndMisusedArguments) {
  const auto path = SavePath(KnownSave());
  // 82 and 0 lie just outside the roster on either side, and 乔 is only the start of a roster name,
  // which must not match. The last case gives two saves and one bad selector: the exact comparison
  // below demands a single error, not one for each save.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"show", path, "--character", "82"}, "--character 82: 超出范围 (1..81)"},
      {{"show", path, "--character", "0"}, "--character 0: 超出范围 (1..81)"},
      {{"show", path, "--character", "3", "--character", "4"},
       "--character 4: 与前面的 --character 3 重复"},
      {{"show", path, "--json", "--json"}, "--json: 与前面的 --json 重复"},
      {{"show", path, "--character", "乔"}, "--character 乔: 没有这个角色"},
      {{"show", path, "--character"}, "--character: 缺少数值"},
      {{"show", path, "--json=yes"}, "--json 不带数值"},
      {{"show"}, "show: 需要存档或存档文件夹 (见 osvtool show --help)"},
      {{"show", path, path, "--character", "82"}, "--character 82: 超出范围 (1..81)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = Osvtool(c.args);
    // Status 1 stands for a misused command line; a save that cannot be shown gives 2, as a later
    // test checks. Nothing may be printed before the refusal.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "osvtool: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
  }
}

// The documents of a stream, one after another, as `jq` reads them.
std::vector<nlohmann::ordered_json> Documents(const std::string& stream) {
  std::istringstream in(stream);
  std::vector<nlohmann::ordered_json> documents;
  // Skipping white space first lets the end of the stream be seen after a trailing newline. Each
  // extraction reads one value and stops behind it, and a malformed one throws, so the loop cannot
  // hang on it.
  while ((in >> std::ws).peek() != std::char_traits<char>::eof()) {
    documents.emplace_back();
    in >> documents.back();
  }
  return documents;
}

// Each save of a run is shown as it is shown alone, under its path: the text with a heading line,
// the document with "path" as its first key.
TEST_F(ShowTest, SeveralSavesEachShowAsAloneUnderTheirPath) {
  const std::string first = SavePath(KnownSave(), "first.osv");
  const std::string second = SavePath(RandomSave(100, 1), "second.osv");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--character", "80"}}) {
    SCOPED_TRACE(Joined(options));
    // second.osv is given before first.osv, so output sorted by name instead of by argument would
    // fail.
    std::vector<std::string> words{"show", second, first};
    words.insert(words.end(), options.begin(), options.end());
    // The expected output is the program's own for one save with the same options, so this test
    // covers just what several saves add.
    const auto alone = [&](const std::string& path, std::vector<std::string> extra = {}) {
      std::vector<std::string> one{"show", path};
      one.insert(one.end(), options.begin(), options.end());
      one.insert(one.end(), extra.begin(), extra.end());
      return Osvtool(one).out;
    };
    const RunResult text = Osvtool(words);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "存档: " + second + "\n" + alone(second) + "存档: " + first + "\n" + alone(first));

    words.push_back("--json");
    const RunResult json = Osvtool(words);
    ASSERT_EQ(json.status, 0) << json.err;
    const auto documents = Documents(json.out);
    ASSERT_EQ(documents.size(), 2u);
    for (std::size_t i = 0; i < documents.size(); ++i) {
      const std::string& path = i == 0 ? second : first;
      nlohmann::ordered_json document = documents[i];
      EXPECT_EQ(Keys(document).front(), "path");
      EXPECT_EQ(document["path"], path);
      document.erase("path");
      // With "path" gone the rest must match in key order too, since ordered_json objects compare
      // their entries in sequence.
      EXPECT_EQ(document, nlohmann::ordered_json::parse(alone(path, {"--json"})));
    }
  }
}

// A folder stands for the saves the windows list in it, in their order, and nothing else.
TEST_F(ShowTest, AFolderShowsTheSavesItListsInTheWindowsOrder) {
  const std::filesystem::path folder = dir() / "saves";
  // A folder with a save's name must not be taken for a save. The call also creates "saves" above
  // it.
  std::filesystem::create_directories(folder / "nested.osv");
  for (const char* name : {"c.osv", "a.osv", "B.OSV"}) WriteFileBytes(folder / name, RandomSave());
  WriteFileBytes(folder / "notes.txt", RandomSave());
  WriteFileBytes(folder / "a.osv.bak", RandomSave());
  std::vector<std::string> listed;
  for (const auto& name : ListSaveFiles(folder)) listed.push_back(PathText(folder / name));
  // The expected order is ListSaveFiles's own, so the count is asserted first: three of the six
  // entries made above, leaving out the nested folder and both other files.
  ASSERT_EQ(listed.size(), 3u);

  const RunResult result = Osvtool({"show", "--json", PathText(folder)});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> shown;
  for (const auto& document : Documents(result.out)) shown.push_back(document["path"]);
  EXPECT_EQ(shown, listed);

  // Even a folder of one save names it; an empty folder says so and shows nothing.
  const std::filesystem::path single = dir() / "single";
  std::filesystem::create_directories(single);
  WriteFileBytes(single / "only.osv", RandomSave());
  const RunResult one = Osvtool({"show", PathText(single)});
  // Only the heading is compared, as the rest comes from random bytes. The same save given as a
  // file would have no heading.
  EXPECT_EQ(one.out.substr(0, one.out.find('\n')), "存档: " + PathText(single / "only.osv"));
  std::filesystem::create_directories(dir() / "empty");
  const RunResult none = Osvtool({"show", PathText(dir() / "empty")});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  // An empty folder is no failure: the status stays 0, and the message goes to the error stream,
  // not among the documents.
  EXPECT_EQ(none.err, "osvtool: 文件夹\"" + PathText(dir() / "empty") + "\"里没有存档\n");
}

// A save that cannot be shown is reported for itself; the others are still shown, and the exit
// status is the worst of the run.
TEST_F(ShowTest, ASaveThatFailsIsReportedAndTheOthersAreStillShown) {
  const std::string good = SavePath(KnownSave(), "good.osv");
  const std::string shortFile = SavePath(Bytes(10, 0), "short.osv");
  const std::string missing = PathText(dir() / "missing.osv");
  // The failures stand before and between two mentions of the good save. It must be shown both
  // times, and the success at the end must not lower the status to 0.
  const RunResult result = Osvtool({"show", "--json", missing, good, shortFile, good});
  EXPECT_EQ(result.status, 2);
  const auto documents = Documents(result.out);
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["path"], good);
  EXPECT_EQ(documents[1]["path"], good);
  std::istringstream err(result.err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << result.err;
  EXPECT_NE(lines[0].find(missing), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("short.osv"), std::string::npos) << lines[1];
}

// Each document of the stream is one that apply takes back: its path is for reading only.
TEST_F(ShowTest, ADocumentWithItsPathIsOneThatApplyTakesBack) {
  const std::string path = SavePath(KnownSave(), "back.osv");
  const Bytes before = OnDisk(path);
  // The folder is passed rather than the file, because a save given alone gets no "path" key and
  // this test needs one in the document.
  const RunResult shown = Osvtool({"show", "--json", PathText(dir())});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const RunResult applied = Osvtool({"apply", path, "-"}, {}, nullptr, shown.out);
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(applied.out, path + ": 给出的数值与存档相同, 没有写入\n");
  EXPECT_EQ(OnDisk(path), before);
}

}  // namespace
}  // namespace osv::cli::test
