// A save's backups found by name among everything else its backup folder holds, newest first:
// names to the second (with a count for several in one second) and to the millisecond.
#include "savefile/save_backups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "savefile/backup_folder.h"
#include "savefile/backups.h"
#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class ListBackupsTest : public test::TempDirTest {
 protected:
  void Touch(const std::string& name) const {
    fs::create_directories(dir() / "backup");
    test::WriteFileBytes(dir() / "backup" / PathFromUtf8(name), Bytes{1});
  }

  static std::vector<std::string> Names(const std::vector<BackupEntry>& backups) {
    std::vector<std::string> names;
    for (const BackupEntry& backup : backups) names.push_back(FileDisplayName(backup.path));
    return names;
  }
};

TEST_F(ListBackupsTest, TakesOnlyThisSavesBackupsNewestFirst) {
  const fs::path save = WriteSave(test::SyntheticSave(7), "a.osv");
  for (const char* name :
       {"a.osv.20261225-101010.bak", "a.osv.20261225-101010-2.bak", "a.osv.20261225-101010-10.bak",
        "a.osv.20261224-235959.bak", "a.osv.20261225-101010.500.bak",
        "a.osv.20261225-101011.001.bak",
        // Not backups of a.osv: its journal and a copy under way, backups of
        // saves whose names begin alike, names that only look like one.
        "a.osv.journal", "a.osv.bak.part", "ab.osv.20261225-111111.bak",
        "a.osv.x.20261225-111111.bak", "a.osv.20261225-1010.bak", "a.osv.2026122a-101010.bak",
        "a.osv.20261225-101010-.bak", "a.osv.20261225-101010.50.bak",
        "a.osv.20261225-101010.500-2.bak", "b.osv.20261225-101010.bak"}) {
    Touch(name);
  }
  fs::create_directories(dir() / "backup" / "a.osv.20261226-000000.bak");  // a folder

  const std::vector<BackupEntry> backups = ListBackups(save);
  EXPECT_EQ(Names(backups), (std::vector<std::string>{
                                "a.osv.20261225-101011.001.bak", "a.osv.20261225-101010.500.bak",
                                "a.osv.20261225-101010-10.bak", "a.osv.20261225-101010-2.bak",
                                "a.osv.20261225-101010.bak", "a.osv.20261224-235959.bak"}));
  ASSERT_EQ(backups.size(), 6u);
  EXPECT_EQ(backups[0].time, "2026-12-25 10:10:11");
  EXPECT_EQ(backups[4].time, "2026-12-25 10:10:10");
  EXPECT_EQ(backups[5].time, "2026-12-24 23:59:59");
  EXPECT_EQ(backups[5].path, dir() / "backup" / "a.osv.20261224-235959.bak");
}

// A name too long for the file system with the backup's ending is shortened by the name's hash;
// another long name with the same beginning is another save.
TEST_F(ListBackupsTest, FindsTheShortenedNamesOfALongSave) {
  std::string longName;
  for (int i = 0; i < 80; ++i) longName += "长";
  const fs::path save = WriteSave(test::SyntheticSave(7), longName + "一.osv");
  const fs::path other = dir() / PathFromUtf8(longName + "二.osv");
  const std::vector<std::string> mine{
      FileDisplayName(BesideInBackup(save, ".20261225-101010-2.bak")),
      FileDisplayName(BesideInBackup(save, ".20261225-101010.bak"))};
  ASSERT_NE(mine[1], longName + "一.osv.20261225-101010.bak") << "the name is not shortened";
  for (const std::string& name : mine) Touch(name);
  Touch(FileDisplayName(BesideInBackup(other, ".20261225-121212.bak")));

  EXPECT_EQ(Names(ListBackups(save)), mine);
}

TEST_F(ListBackupsTest, ListsTheBackupsAKeeperMakes) {
  const fs::path path = WriteSave(test::SyntheticSave(7), "a.osv");
  EXPECT_TRUE(ListBackups(path).empty()) << "no backup folder yet";
  SaveFile file(openSave);
  file.Open(path);
  BackupKeeper keeper;
  keeper.EnsureBackup(file);
  const fs::path first = keeper.BackupOf(path);
  keeper.EnsureBackup(file);  // once a run
  keeper.MakeBackup(file);    // and again when asked
  const fs::path second = keeper.BackupOf(path);
  ASSERT_NE(first, second);
  const std::vector<BackupEntry> backups = ListBackups(path);
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].path, second);
  EXPECT_EQ(backups[1].path, first);
}

TEST_F(ListBackupsTest, ReadsAWholeFileOrSaysWhichOneItCannot) {
  const Bytes bytes = test::SyntheticSave(7);
  const fs::path path = WriteSave(bytes, "a.osv");
  EXPECT_EQ(ReadWholeFile(path, "备份"), bytes);
  try {
    ReadWholeFile(dir() / "gone.osv", "备份");
    ADD_FAILURE() << "read a missing file";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.description().find("备份"), std::string::npos);
    EXPECT_NE(failure.description().find("gone.osv"), std::string::npos);
  }
  EXPECT_EQ(test::FailureNumber([&] { ReadWholeFile(dir(), "备份"); }), Failure::kFileError);
  // A file far larger than any save is refused before it is read (sparse, so the test is cheap).
  const fs::path huge = WriteSave(bytes, "huge.osv");
  fs::resize_file(huge, (16u << 20) + 1);
  try {
    ReadWholeFile(huge, "存档");
    ADD_FAILURE() << "read a file of 16 MiB and more";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.description().find("太大"), std::string::npos) << failure.description();
  }
}

}  // namespace
}  // namespace osv
