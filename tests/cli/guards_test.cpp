// What stands between osvtool and a save: files that are not saves, the backup before the
// first write, and the refusal to overwrite bytes that changed since they were read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "savefile/layout.h"

namespace osv::cli::test {
namespace {

// The tests run osvtool in process on a synthetic save in a temporary folder, then compare the
// file on disk with the bytes it ought to hold, so that a stray write shows up. Two arguments of
// Osvtool steer a run: a shared SaveRun joins several calls into one run, and a hook changes the
// file between reading and writing. Status 2 stands for trouble with the files, status 1 for a
// refusal to overwrite.
class GuardsTest : public CliTest {
 protected:
  // Random bytes with both item lists empty, so that an item can always be added.
  Bytes Save() const {
    // A zero entry ends a list: two bytes for a normal item, one for a special item. The slots
    // behind it keep their random bytes.
    Bytes save = RandomSave();
    Put(save, layout::kNormalItemSlots.offset, Bytes{0x00, 0x00});
    Put(save, layout::kSpecialItemSlots.offset, Bytes{0x00});
    return save;
  }

  // Writes the file anew on every call, under the same name, and returns its path.
  std::string Edits() {
    const std::string text = R"({"money": 9})";
    const auto path = dir() / "edits.json";
    WriteFileBytes(path, Bytes(text.begin(), text.end()));
    return path.string();
  }

  // One run of each subcommand on `path`; those that write change the money or the items.
  std::vector<std::vector<std::string>> EveryCommand(const std::string& path) {
    // The subcommand stays first, because callers skip the reading commands by looking at args[0].
    return {{"show", path},
            {"show", path, "--json"},
            {"show", path, "--character", "3"},
            {"set", path, "--money", "9"},
            {"items", path, "--add", "[0901]"},
            {"apply", path, Edits()}};
  }
};

TEST_F(GuardsTest, AFileThatIsNoSaveIsRefusedWithStatusTwo) {
  // One byte below the minimum, the longest file that must still be refused for its length.
  const Bytes shortSave =
      osv::test::SyntheticSave(static_cast<std::size_t>(layout::kMinimumFileSize) - 1, 5);
  const auto shortPath = SavePath(shortSave, "short.osv");
  const std::string missing = (dir() / "missing.osv").string();
  std::filesystem::create_directory(dir() / "folder.osv");
  const std::string folder = (dir() / "folder.osv").string();

  for (const auto& [path, name] :
       {std::pair{missing, "missing.osv"}, std::pair{shortPath, "short.osv"},
        std::pair{folder, "folder.osv"}}) {
    for (const auto& args : EveryCommand(path)) {
      // The path is compared too, so show still has to refuse the missing and the short file.
      if (path == folder && args[0] == "show") continue;  // show lists a folder's saves
      SCOPED_TRACE(Joined(args));
      const RunResult result = Osvtool(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(result.err.starts_with("osvtool: ")) << result.err;
      EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
      // The first newline must also be the last character: in a message of 40 characters it sits
      // at index 39.
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
  }
  EXPECT_EQ(FirstDifference(shortSave, OnDisk(shortPath)), "");
  // A refused write must not create the file it failed to find.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(BackupCount(), 0u);
}

TEST_F(GuardsTest, TheFirstWriteOfARunBacksTheSaveUpOnce) {
  const Bytes before = Save();
  const auto path = SavePath(before);
  // Without this shared object each call would be a run of its own, with its own first write.
  SaveRun run;
  ASSERT_EQ(Osvtool({"set", path, "--money", "1"}, {}, &run).status, 0);
  // Has to stop the test on failure, since the next line dereferences the iterator and an empty
  // folder would give the end iterator.
  ASSERT_EQ(BackupCount(), 1u);
  const auto backup = *std::filesystem::directory_iterator(BackupFolder());
  EXPECT_TRUE(backup.path().filename().string().starts_with("test.osv."));
  EXPECT_EQ(backup.path().extension(), ".bak");

  // Later writes in the same run neither add a copy nor refresh the first.
  ASSERT_EQ(Osvtool({"set", path, "--money", "2"}, {}, &run).status, 0);
  ASSERT_EQ(Osvtool({"items", path, "--add", "[0901]"}, {}, &run).status, 0);
  EXPECT_EQ(BackupCount(), 1u);
  // The copy holds the bytes from before the first edit, not the save with money 1.
  EXPECT_EQ(FirstDifference(before, OnDisk(backup.path().string())), "");
  // Reading makes no copy of another file.
  ASSERT_EQ(Osvtool({"show", SavePath(before, "other.osv")}, {}, &run).status, 0);
  EXPECT_EQ(BackupCount(), 1u);
}

TEST_F(GuardsTest, ABackupThatCannotBeMadeStopsTheWrite) {
  const Bytes before = Save();
  const auto path = SavePath(before);
  WriteFileBytes(BackupFolder(), Bytes{1});  // a file where the folder should go
  for (const auto& args : EveryCommand(path)) {
    if (args[0] == "show") continue;
    SCOPED_TRACE(Joined(args));
    const RunResult result = Osvtool(args);
    // Each call here is a separate run, so every writing command must attempt its own backup and
    // fail at it.
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("osvtool: 无法创建备份")) << result.err;
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
  }
}

TEST_F(GuardsTest, RefusesToOverwriteBytesChangedSinceTheyWereRead) {
  const Bytes before = Save();
  const auto path = SavePath(before);
  // Another program saves between osvtool's reading and its writing.
  Bytes meanwhile = before;
  // Flipping a bit guarantees a difference whatever the random byte was; storing a fixed value
  // could happen to match it.
  meanwhile[static_cast<std::size_t>(layout::kMoneyField.offset + 3)] ^= 0x01;
  // Captures by reference, and serves both runs below by replacing the whole file each time.
  const Hooks otherProgram{[&] { WriteFileBytes(path, meanwhile); }};

  const RunResult refused = Osvtool({"set", path, "--money", "9"}, otherProgram);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "osvtool: " + path +
                             ": 读取之后存档已被其他程序修改, 没有写入 (要覆盖这些修改请加 "
                             "--force)\n");
  EXPECT_EQ(FirstDifference(meanwhile, OnDisk(path)), "");

  // The file still holds `meanwhile` from the refused run. Unless it is put back, the hook would
  // change nothing and --force would have nothing to override.
  WriteFileBytes(path, before);
  const RunResult forced = Osvtool({"set", path, "--money", "9", "--force"}, otherProgram);
  EXPECT_EQ(forced.status, 0) << forced.err;
  Bytes expected = meanwhile;
  // Money is four bytes, lowest first, so 9 becomes 9, 0, 0, 0. The flipped bit lies in the fourth
  // of them and is overwritten as well.
  Put(expected, layout::kMoneyField.offset, Bytes{9, 0, 0, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

TEST_F(GuardsTest, OnlyChangesInsideTheRegionsToBeWrittenCount) {
  const Bytes before = Save();
  const struct {
    const char* what;
    std::vector<std::string> options;
    // File offset of the one byte the other program changes. The rows sit on the edges of the
    // written regions: character 5 is index 4, and its record covers bytes 0 to 32, so a change at
    // 32 is refused and one at 33 is not, although only the level is edited.
    std::int64_t changed;
    int status;
  } cases[] = {
      {"money, changed before the money",
       {"set", "--money", "9"},
       layout::kMoneyField.offset - 1,
       0},
      {"name, changed in the money", {"set", "--name", "AB"}, layout::kMoneyField.offset, 0},
      {"name, changed in the name", {"set", "--name", "AB"}, layout::kHeroNameField.offset, 1},
      {"record, changed in its last byte",
       {"set", "--character", "5", "--level", "1"},
       layout::RecordOffset(4) + 32,
       1},
      {"record, changed behind it",
       {"set", "--character", "5", "--level", "1"},
       layout::RecordOffset(4) + 33,
       0},
      {"items, changed in the first slot",
       {"items", "--add", "[0901]"},
       layout::kNormalItemSlots.offset,
       1},
      {"apply money, changed in the money", {"apply", "EDITS"}, layout::kMoneyField.offset, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row uses the same file name, so this also undoes what the previous row left on disk.
    const auto path = SavePath(before);
    Bytes meanwhile = before;
    meanwhile[static_cast<std::size_t>(c.changed)] ^= 0x01;
    // The path goes in behind the subcommand: {"set", "--money", "9"} becomes set, path, --money,
    // 9.
    std::vector<std::string> args{c.options[0], path};
    for (std::size_t i = 1; i < c.options.size(); ++i) {
      // EDITS is a placeholder, replaced here by the path of a freshly written JSON file.
      args.push_back(c.options[i] == "EDITS" ? Edits() : c.options[i]);
    }
    const RunResult result = Osvtool(args, {[&] { WriteFileBytes(path, meanwhile); }});
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status != 0) {
      // A refused run leaves the other program's version whole, its flipped bit included.
      EXPECT_EQ(FirstDifference(meanwhile, OnDisk(path)), "");
    }
  }
}

}  // namespace
}  // namespace osv::cli::test
