// The two save guards: the backup taken before the first write of a run, and the check that
// the bytes about to be overwritten are still the ones that were read.
#include "savefile/backups.h"
#include "savefile/seen_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;

class SeenBytesTest : public test::TempDirTest {};

TEST_F(SeenBytesTest, NoticesAChangeOnlyToSeenBytesInsideTheGivenRegions) {
  const Bytes original = test::SyntheticSave(1);
  const auto path = WriteSave(original);
  SeenBytes seen;
  {
    SaveFile file(openSave);
    file.Track(&seen);
    file.Open(path);
    file.ReadAt(layout::kMoneyField.offset, 4);
    file.ReadAt(layout::kHeroNameField.offset, 4);
  }
  const std::array money{layout::kMoneyField};
  const std::array name{layout::kHeroNameField};
  const std::array both{layout::kMoneyField, layout::kHeroNameField};

  struct Case {
    const char* what;
    std::int64_t changedOffset;
    bool inMoney, inName;
  };
  for (const Case& c : {Case{"a byte nobody read", layout::kMoneyField.offset - 1, false, false},
                        Case{"the last money byte", layout::kMoneyField.offset + 3, true, false},
                        Case{"the first name byte", layout::kHeroNameField.offset, false, true}}) {
    SCOPED_TRACE(c.what);
    Bytes changed = original;
    changed[static_cast<std::size_t>(c.changedOffset)] ^= 0xFF;
    test::WriteFileBytes(path, changed);
    SaveFile file(openSave);
    file.Open(path);
    EXPECT_EQ(seen.ChangedWithin(file, money), c.inMoney);
    EXPECT_EQ(seen.ChangedWithin(file, name), c.inName);
    EXPECT_EQ(seen.ChangedWithin(file, both), c.inMoney || c.inName);
  }
}

TEST(SeenBytes, KeepsWhatWasNotedInAnyOrderAndNothingBesideIt) {
  // Noted furthest first, then below, then between with a gap left: the table grows both ways.
  SeenBytes seen;
  const std::array<std::uint8_t, 2> high{0xA1, 0xA2};
  const std::array<std::uint8_t, 3> low{0x01, 0x02, 0x03};
  const std::array<std::uint8_t, 1> middle{0x55};
  seen.Note(6000, high);
  seen.Note(100, low);
  seen.Note(3000, middle);

  struct Case {
    const char* what;
    layout::Region region;
    bool covered;
  };
  for (const Case& c :
       {Case{"the furthest bytes", {6000, 2}, true}, Case{"the nearest bytes", {100, 3}, true},
        Case{"the one between", {3000, 1}, true}, Case{"one before the nearest", {99, 2}, false},
        Case{"one past the furthest", {6001, 2}, false},
        Case{"the gap beside the one between", {2999, 2}, false}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seen.Covers(std::array{c.region}), c.covered);
  }
  EXPECT_FALSE(seen.DiffersFrom(100, low));
  EXPECT_FALSE(seen.DiffersFrom(6000, high));
  EXPECT_TRUE(seen.DiffersFrom(101, std::array<std::uint8_t, 1>{0x01}));
  EXPECT_TRUE(seen.DiffersFrom(3000, std::array<std::uint8_t, 1>{0x56}));
  // Bytes never seen differ from nothing, whatever they hold.
  EXPECT_FALSE(seen.DiffersFrom(2990, std::array<std::uint8_t, 10>{}));
  EXPECT_FALSE(SeenBytes{}.DiffersFrom(0, low));
}

TEST_F(SeenBytesTest, OwnWritesAreSeenSoASecondSaveIsNotTakenForAnOutsideChange) {
  const auto path = WriteSave(test::SyntheticSave(2));
  SeenBytes seen;
  SaveFile file(openSave);
  file.Track(&seen);
  file.Open(path);
  file.ReadAt(layout::kMoneyField.offset, 4);
  const std::array<std::uint8_t, 4> money{1, 2, 3, 4};
  file.WriteAt(layout::kMoneyField.offset, money);
  const std::array regions{layout::kMoneyField};
  EXPECT_FALSE(seen.ChangedWithin(file, regions));
  // The check itself must not refresh what was seen.
  file.Track(nullptr);
  const std::array<std::uint8_t, 1> other{9};
  file.WriteAt(layout::kMoneyField.offset, other);
  file.Track(&seen);
  EXPECT_TRUE(seen.ChangedWithin(file, regions));
  EXPECT_TRUE(seen.ChangedWithin(file, regions));
}

class BackupKeeperTest : public test::TempDirTest {};

TEST_F(BackupKeeperTest, CopiesTheFileOnceBesideItAndNeverOverAnExistingBackup) {
  const Bytes original = test::SyntheticSave(7000, 3);
  const auto path = WriteSave(original, "slot1.osv");
  SaveFile file(openSave);
  file.Open(path);
  BackupKeeper first;
  first.EnsureBackup(file);
  const auto backup = first.BackupOf(path);
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(backup.parent_path(), dir() / "backup");
  EXPECT_TRUE(backup.filename().string().starts_with("slot1.osv."));
  EXPECT_EQ(backup.extension(), ".bak");
  EXPECT_EQ(test::ReadFileBytes(backup), original);

  // Later writes in the same run take no second copy.
  test::WriteFileBytes(path, test::SyntheticSave(7000, 4));
  first.EnsureBackup(file);
  EXPECT_EQ(first.BackupOf(path), backup);
  EXPECT_EQ(test::ReadFileBytes(backup), original);

  // Another run within the same second keeps the first backup and adds its own.
  BackupKeeper second;
  second.EnsureBackup(file);
  EXPECT_NE(second.BackupOf(path), backup);
  EXPECT_EQ(test::ReadFileBytes(backup), original);
  EXPECT_EQ(test::ReadFileBytes(second.BackupOf(path)), test::SyntheticSave(7000, 4));
}

// Runs that start within one millisecond, as a script's loop of saves does, each get the next
// free millisecond: the names stay in the order the copies were made, across a second's end too.
TEST_F(BackupKeeperTest, RunsWithinOneMillisecondGetNamesInTheOrderTheyWereMade) {
  using namespace std::chrono;
  const auto path = WriteSave(test::SyntheticSave(7000, 1), "slot1.osv");
  const auto instant = sys_days{2026y / 12 / 25} + 17h + 10min + 23s + 998ms;
  std::vector<std::filesystem::path> made;
  for (int run = 0; run < 3; ++run) {
    test::WriteFileBytes(path, test::SyntheticSave(7000, run));
    SaveFile file(openSave);
    file.Open(path);
    BackupKeeper keeper([&] { return instant + microseconds(run * 300); });
    keeper.EnsureBackup(file);
    made.push_back(keeper.BackupOf(path));
  }
  const std::regex form(R"(slot1\.osv\.\d{8}-\d{6}\.\d{3}\.bak)");
  for (int run = 0; run < 3; ++run) {
    const std::string name = made[static_cast<std::size_t>(run)].filename().string();
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::regex_match(name, form));
    EXPECT_EQ(test::ReadFileBytes(made[static_cast<std::size_t>(run)]),
              test::SyntheticSave(7000, run));
  }
  EXPECT_TRUE(made[0].filename().string().ends_with(".998.bak")) << made[0];
  EXPECT_TRUE(made[1].filename().string().ends_with(".999.bak")) << made[1];
  EXPECT_TRUE(made[2].filename().string().ends_with(".000.bak")) << made[2];
  EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
  EXPECT_FALSE(std::filesystem::exists(dir() / "backup" / "slot1.osv.bak.part"));
}

TEST_F(BackupKeeperTest, ABackupThatCannotBeWrittenFailsWithAMessageNamingIt) {
  const auto path = WriteSave(test::SyntheticSave(5));
  test::WriteFileBytes(dir() / "backup", Bytes{1});  // a file where the folder should be
  SaveFile file(openSave);
  file.Open(path);
  BackupKeeper keeper;
  try {
    keeper.EnsureBackup(file);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.description().find("backup"), std::string::npos) << failure.description();
    EXPECT_NE(failure.description().find("存档没有被修改"), std::string::npos);
    // The cause in words on every platform (the standard library's codes are errno values on
    // Windows too, not the system's).
    EXPECT_NE(failure.description().find("不是文件夹"), std::string::npos) << failure.description();
  }
  EXPECT_TRUE(keeper.BackupOf(path).empty());
}

}  // namespace
}  // namespace osv
