// osvtool's diff, backups and restore: exit statuses as cmp's, exactly the changed field printed,
// a save's backups listed with what each would change, and restores behind the save's guards.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "savefile/layout.h"

namespace osv::cli::test {
namespace {

namespace fs = std::filesystem;

// These tests compare, list and restore saves whose differences are known in advance. Save fixes
// one level so that a change can be expected by its exact text, while Backups finds the files that
// earlier `set` and `restore` runs made, which then serve as input for the next command.
class SafetyCommandsTest : public CliTest {
 protected:
  // Random bytes with a known level for the second roster character, "艾琳娜".
  Bytes Save() const {
    Bytes save = RandomSave();
    // A record begins with its level as two bytes, low byte first. Records count from 0 and the
    // command line counts from 1, so record 1 is `--character 2`.
    Put(save, layout::RecordOffset(1), Bytes{11, 0});
    return save;
  }

  std::vector<fs::path> Backups() const {
    std::vector<fs::path> found;
    // The folder may not exist before the first backup, and directory_iterator throws on a missing
    // directory. The order it gives is unspecified, so callers with more than one backup must not
    // rely on positions.
    if (!fs::is_directory(BackupFolder())) return found;
    for (const auto& entry : fs::directory_iterator(BackupFolder())) found.push_back(entry.path());
    return found;
  }
};

TEST_F(SafetyCommandsTest, DiffExitsAsCmpAndPrintsExactlyTheChangedField) {
  const Bytes save = Save();
  const std::string a = SavePath(save, "a.osv");
  Bytes changed = save;
  Put(changed, layout::RecordOffset(1), Bytes{99, 0});
  const std::string b = SavePath(changed, "b.osv");
  const std::string tooShort = SavePath(Bytes(save.begin(), save.begin() + 100), "short.osv");
  // Status 0 means equal, 1 different and 2 that no comparison was possible; swapping the two
  // files swaps the sides of the arrow.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string errPart;
  };
  const std::vector<Case> cases{
      {{"diff", a, a}, 0, "", ""},
      {{"diff", a, b}, 1, "艾琳娜 等级 11 → 99\n", ""},
      {{"diff", b, a}, 1, "艾琳娜 等级 99 → 11\n", ""},
      {{"diff", a, (dir() / "gone.osv").string()}, 2, "", "gone.osv"},
      {{"diff", a, tooShort}, 2, "", "short.osv"},
      {{"diff", a, PathText(dir())}, 2, "", "不是文件"},
      {{"diff", a}, 2, "", "需要两个存档"},
      {{"diff", a, b, "--colour"}, 2, "", "--colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const RunResult run = Osvtool(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    // An empty part has to be checked as empty output: find("") succeeds in any text and would let
    // an unexpected message pass.
    if (c.errPart.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(OnDisk(a), save) << "a diff writes nothing";
}

TEST_F(SafetyCommandsTest, DiffJsonNamesTheFieldTheCharacterAndTheOtherBytes) {
  const Bytes save = Save();
  Bytes changed = save;
  Put(changed, layout::RecordOffset(1), Bytes{99, 0});
  // XOR with FF changes the byte whatever its random value is. Byte 3 is reported under no field's
  // name, so it must turn up among the other bytes and not as a second change.
  changed[3] ^= 0xFF;
  const RunResult run =
      Osvtool({"diff", SavePath(save, "a.osv"), SavePath(changed, "b.osv"), "--json"});
  ASSERT_EQ(run.status, 1) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["same"], false);
  ASSERT_EQ(json["changes"].size(), 1u);
  // The whole object is compared, so a missing or additional key fails as well as a wrong value.
  EXPECT_EQ(json["changes"][0],
            nlohmann::json::parse(R"({"kind": "changed", "character": {"number": 2,
              "name": "艾琳娜"}, "field": "等级", "before": "11", "after": "99",
              "text": "艾琳娜 等级 11 → 99"})"));
  // Ranges include both ends, so a single byte has first equal to last. The level's changed byte
  // is not counted here again.
  EXPECT_EQ(json["other_bytes"],
            nlohmann::json::parse(R"({"count": 1, "ranges": [{"first": 3, "last": 3}]})"));
}

// Two runs that each write make one backup each; the list shows them newest first with what
// restoring each would change now.
TEST_F(SafetyCommandsTest, BackupsListsEachWithWhatRestoringItWouldChange) {
  const std::string save = SavePath(Save());
  EXPECT_EQ(Osvtool({"backups", save}).out, save + ": 没有备份\n");
  // The order of these two runs decides what each backup holds: this one saves level 11 and the
  // old money, the next one level 40 and the old money.
  ASSERT_EQ(Osvtool({"set", save, "--character", "2", "--level", "40"}).status, 0);
  ASSERT_EQ(Osvtool({"set", save, "--money", "777"}).status, 0);
  const std::vector<fs::path> made = Backups();
  ASSERT_EQ(made.size(), 2u);

  const RunResult listed = Osvtool({"backups", save, "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto json = nlohmann::json::parse(listed.out);
  ASSERT_EQ(json.size(), 2u);
  // The newer backup holds the level of 40 and the old money; the older one both as they were.
  const auto newer = json[0]["comparison"]["changes"];
  ASSERT_EQ(newer.size(), 1u) << listed.out;
  EXPECT_EQ(newer[0]["field"], "金钱");
  // "Before" is the save as it is now and "after" what a restore would bring. The old money is
  // random, so its value is not checked.
  EXPECT_EQ(newer[0]["before"], "777");
  // With a single change the summary is that change's text; with more it is the first one and a
  // count, as the text output below shows.
  EXPECT_EQ(json[0]["summary"], newer[0]["text"]);
  const auto older = json[1]["comparison"]["changes"];
  ASSERT_EQ(older.size(), 2u) << listed.out;
  // rfind with position 0 tests for a prefix, as the text goes on with the random old amount.
  EXPECT_EQ(older[0]["text"].get<std::string>().rfind("金钱 777 → ", 0), 0u);
  EXPECT_EQ(older[1]["text"], "艾琳娜 等级 40 → 11");
  // Equal times pass too, since the two runs follow each other closely.
  EXPECT_TRUE(json[0]["time"].get<std::string>() >= json[1]["time"].get<std::string>());

  const RunResult text = Osvtool({"backups", save, "--full"});
  ASSERT_EQ(text.status, 0) << text.err;
  // With --full the line of a backup, its file and summary, is followed by its changes, indented
  // by four spaces, the first of them repeated.
  EXPECT_NE(text.out.find(PathText(fs::path(json[1]["file"].get<std::string>())) + "  " +
                          older[0]["text"].get<std::string>() + " 等 2 处不同\n" + "    " +
                          older[0]["text"].get<std::string>() + "\n    艾琳娜 等级 40 → 11\n"),
            std::string::npos)
      << text.out;
}

TEST_F(SafetyCommandsTest, RestoreWritesTheBackupAndIsUndoneByTheBackupItMade) {
  const Bytes original = Save();
  const std::string save = SavePath(original);
  ASSERT_EQ(Osvtool({"set", save, "--character", "2", "--level", "40"}).status, 0);
  const Bytes edited = OnDisk(save);
  const fs::path first = Backups().at(0);

  const RunResult restored = Osvtool({"restore", save, PathText(first)});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.out.rfind("已恢复 " + save, 0), 0u) << restored.out;
  EXPECT_NE(restored.out.find("  艾琳娜 等级 40 → 11\n"), std::string::npos) << restored.out;
  EXPECT_EQ(OnDisk(save), original);
  // The restore's own backup holds the edit it replaced.
  std::vector<fs::path> now = Backups();
  ASSERT_EQ(now.size(), 2u);
  // The two backups come in no fixed order, so the new one is found as the one that is not the
  // first run's.
  const fs::path undo = now[0] == first ? now[1] : now[0];
  EXPECT_EQ(ReadFileBytes(undo), edited);
  EXPECT_NE(restored.out.find("恢复之前的存档备份为 " + PathText(undo)), std::string::npos);

  // Restoring the undo backup brings the edit back and makes a third backup, which accounts for
  // the count at the end.
  ASSERT_EQ(Osvtool({"restore", save, PathText(undo)}).status, 0);
  EXPECT_EQ(OnDisk(save), edited);

  // A backup equal to the save writes nothing and makes no backup.
  const RunResult same = Osvtool({"restore", save, PathText(undo)});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, save + ": 备份与存档相同, 没有写入\n");
  EXPECT_EQ(Backups().size(), 3u);
}

// Another program saves between the reading and the writing: refused unless --force, which
// backs up what the other program wrote.
TEST_F(SafetyCommandsTest, RestoreRefusesAnOutsideChangeUnlessForced) {
  const Bytes original = Save();
  const Bytes wanted = RandomSave(100, 1);
  const std::string backup = SavePath(wanted, "wanted.osv");
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "not forced");
    // Backups of the earlier round must go, because the counts below are meant for this run alone.
    fs::remove_all(BackupFolder());
    const std::string save = SavePath(original);
    Bytes meanwhile = original;
    meanwhile[7] ^= 0x5A;
    Hooks hooks;
    // The hook runs inside Osvtool, after the new content is composed and before it is written,
    // and so plays the other program. It captures by reference, which holds because `save` and
    // `meanwhile` outlive the call.
    hooks.afterCompose = [&] { WriteFileBytes(PathFromUtf8(save), meanwhile); };
    std::vector<std::string> args{"restore", save, backup};
    if (force) args.push_back("--force");
    const RunResult run = Osvtool(args, hooks);
    if (force) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(OnDisk(save), wanted);
      ASSERT_EQ(Backups().size(), 1u);
      // The backup must hold what the other program wrote, not the content read at the start, or
      // --force would lose that program's save for good.
      EXPECT_EQ(ReadFileBytes(Backups()[0]), meanwhile);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("没有恢复 (要覆盖这些修改请加 --force)"), std::string::npos)
          << run.err;
      EXPECT_EQ(OnDisk(save), meanwhile);
      EXPECT_EQ(BackupCount(), 0u);
    }
  }
}

TEST_F(SafetyCommandsTest, RestoreRefusesWhatItCannotWriteInPlace) {
  const Bytes original = Save();
  const std::string save = SavePath(original);
  struct Case {
    const char* name;
    Bytes backup;
    int status;
    std::string errPart;
  };
  // A backup of another length is refused with status 1, even when it is too short to be a save at
  // all. A file that cannot be opened gives status 2 instead, as the missing one below shows.
  const std::vector<Case> cases{
      {"longer", RandomSave(101, 1), 1, "长度不同, 不能恢复。存档没有被修改。"},
      {"shorter", RandomSave(99, 1), 1, "长度不同"},
      {"no save", Bytes(10, 0), 1, "长度不同"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Osvtool({"restore", save, SavePath(c.backup, "other.osv")});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
  const RunResult missing = Osvtool({"restore", save, (dir() / "gone.bak").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("gone.bak"), std::string::npos) << missing.err;
  EXPECT_EQ(OnDisk(save), original);
  // The refusals come before the save is backed up, so no run here leaves a backup behind.
  EXPECT_EQ(BackupCount(), 0u);
}

}  // namespace
}  // namespace osv::cli::test
