// The safety net's commands as a window uses them: the backup list with what each would change,
// a restore that asks, writes only on OK, asks again over an outside change and is undone by the
// backup it made; the shown save compared with another.
#include "editor/safety_net.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "savefile/backup_folder.h"
#include "testsupport/gtest_support.h"

namespace osv::editor {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Byte 2696 of the save. Save() puts the level there and clears the byte after it, so the two read
// low byte first give the level alone.
constexpr std::int64_t kElenaLevel = 2660 + 36;  // roster index 1, "艾琳娜"

class SafetyNetTest : public test::TempDirTest {
 protected:
  // The same seed is used each time, so two saves made here differ in the level and nowhere else.
  // That is why the comparisons below can expect exactly one line.
  Bytes Save(std::uint8_t level) const {
    Bytes save = test::SyntheticSave(7);
    save[kElenaLevel] = level;
    save[kElenaLevel + 1] = 0;
    return save;
  }
  // A backup of test.osv as the editor names them, holding `bytes`.
  fs::path Backup(const std::string& stamp, const Bytes& bytes) {
    // Does nothing when the folder is already there, so a test can add several backups. The stamp
    // in the name is what the list shows as the time: 20261225-121212.000 becomes 2026-12-25
    // 12:12:12.
    fs::create_directories(dir() / "backup");
    const fs::path path = BesideInBackup(dir() / "test.osv", "." + stamp + ".bak");
    test::WriteFileBytes(path, bytes);
    return path;
  }

  SaveRun run;
};

TEST_F(SafetyNetTest, ListsTheBackupsWithWhatRestoringEachWouldChange) {
  const fs::path save = WriteSave(Save(11));
  // Having no backups is told as a notice. at(0) throws when there is none, which fails the test
  // instead of reading past the end.
  EXPECT_EQ(ListBackups(run, save).outcome.notices.at(0).text, "这个存档还没有备份");
  Backup("20261225-101010.000", Save(40));
  Backup("20261225-111111.000", Save(11));
  Bytes shorter = Save(40);
  // One byte less is enough to make the backup unfit for restoring, though its level differs like
  // that of the first one.
  shorter.pop_back();
  Backup("20261225-121212.000", shorter);

  const BackupList list = ListBackups(run, save);
  EXPECT_TRUE(list.outcome.notices.empty());
  // The newest comes first, so index 0 is the short backup, 1 the identical one and 2 the one with
  // level 40. The count is asserted because the lines below index into the list.
  ASSERT_EQ(list.backups.size(), 3u);
  EXPECT_EQ(list.backups[0].time, "2026-12-25 12:12:12");
  EXPECT_FALSE(list.backups[0].restorable) << "another length";
  EXPECT_EQ(list.backups[1].summary, "相同");
  EXPECT_FALSE(list.backups[1].restorable);
  // Changes read from the save as it is now to what a restore would make it.
  EXPECT_EQ(list.backups[2].summary, "艾琳娜 等级 11 → 40");
  EXPECT_EQ(list.backups[2].lines, std::vector<std::string>{"艾琳娜 等级 11 → 40"});
  EXPECT_TRUE(list.backups[2].restorable);
}

TEST_F(SafetyNetTest, ARestoreAsksWithItsChangesAndWritesOnlyOnOk) {
  const Bytes original = Save(11);
  const fs::path save = WriteSave(original);
  Backup("20261225-101010.000", Save(40));
  // Copied out on purpose: the list is a temporary that is gone after this statement, and a
  // reference into it would dangle.
  const BackupLine backup = ListBackups(run, save).backups.at(0);

  Restorer restorer(run);
  Outcome asked = restorer.Restore(save, backup);
  ASSERT_TRUE(asked.question.has_value());
  EXPECT_NE(asked.question->text.find("2026-12-25 10:10:10"), std::string::npos);
  // The carriage returns on both sides show that the change has a line of its own in the question.
  EXPECT_NE(asked.question->text.find("\r艾琳娜 等级 11 → 40\r"), std::string::npos)
      << asked.question->text;
  EXPECT_TRUE(asked.question->cancelIsDefault);
  EXPECT_TRUE(restorer.Answer(false).notices.empty());
  EXPECT_FALSE(restorer.restored());
  EXPECT_EQ(test::ReadFileBytes(save), original);

  // The no ended the first attempt, so the restore is asked for anew before it is answered with
  // OK.
  ASSERT_TRUE(restorer.Restore(save, backup).question.has_value());
  const Outcome done = restorer.Answer(true);
  ASSERT_EQ(done.notices.size(), 1u);
  EXPECT_EQ(done.notices[0].text, "已恢复");
  EXPECT_TRUE(restorer.restored());
  EXPECT_EQ(test::ReadFileBytes(save), Save(40));

  // The restore's own backup, now the newest, undoes it.
  const BackupList after = ListBackups(run, save);
  // The backup placed by the test plus the one the restore made of the level 11 save before
  // overwriting it.
  ASSERT_EQ(after.backups.size(), 2u);
  EXPECT_EQ(after.backups[0].summary, "艾琳娜 等级 40 → 11");
  ASSERT_TRUE(restorer.Restore(save, after.backups[0]).question.has_value());
  EXPECT_EQ(restorer.Answer(true).notices.at(0).text, "已恢复");
  EXPECT_EQ(test::ReadFileBytes(save), original);
}

// The game saves while the question is open: OK then asks whether to overwrite that, and a
// second OK does.
TEST_F(SafetyNetTest, AnOutsideChangeWhileAskingIsAskedAboutAgain) {
  const fs::path save = WriteSave(Save(11));
  Backup("20261225-101010.000", Save(40));
  const BackupLine backup = ListBackups(run, save).backups.at(0);
  Restorer restorer(run);
  ASSERT_TRUE(restorer.Restore(save, backup).question.has_value());
  Bytes meanwhile = Save(11);
  // Flipping all bits changes the byte whatever it held, while the length and the level stay as
  // they were. The change is thus noticed by content, not by size.
  meanwhile[5] ^= 0xFF;
  test::WriteFileBytes(save, meanwhile);

  // The first OK writes nothing, because the save no longer matches what the question was asked
  // about. Only the second OK replaces it, the flipped byte included.
  const Outcome again = restorer.Answer(true);
  ASSERT_TRUE(again.question.has_value());
  EXPECT_NE(again.question->text.find("被其他程序"), std::string::npos);
  EXPECT_FALSE(restorer.restored());
  EXPECT_EQ(test::ReadFileBytes(save), meanwhile);
  EXPECT_EQ(restorer.Answer(true).notices.at(0).text, "已恢复");
  EXPECT_EQ(test::ReadFileBytes(save), Save(40));
}

TEST_F(SafetyNetTest, ABackupThatCannotBeWrittenInPlaceIsRefusedWithoutAsking) {
  const Bytes original = Save(11);
  const fs::path save = WriteSave(original);
  Bytes longer = Save(40);
  longer.push_back(0);
  Backup("20261225-101010.000", longer);
  Backup("20261225-111111.000", original);
  const BackupList list = ListBackups(run, save);
  Restorer restorer(run);
  // Restore is called directly with a line that cannot be restored, so the refusal has to come
  // from the restorer itself. Index 1 is the older, longer backup and index 0 the identical one.
  const Outcome refused = restorer.Restore(save, list.backups.at(1));
  EXPECT_FALSE(refused.question.has_value());
  ASSERT_EQ(refused.notices.size(), 1u);
  EXPECT_NE(refused.notices[0].text.find("长度不同"), std::string::npos) << refused.notices[0].text;
  EXPECT_EQ(restorer.Restore(save, list.backups.at(0)).notices.at(0).text,
            "这个备份与存档相同, 不用恢复");
  EXPECT_EQ(test::ReadFileBytes(save), original);
  EXPECT_EQ(list.backups.size(), ListBackups(run, save).backups.size()) << "no backup made";
}

TEST_F(SafetyNetTest, ComparesTheShownSaveWithAnother) {
  const fs::path save = WriteSave(Save(11));
  const fs::path other = WriteSave(Save(12), "other.osv");
  // The first path is the "from" side and the second the "to" side, hence 11 → 12.
  const Comparison comparison = Compare(save, other);
  EXPECT_EQ(comparison.heading, "从\"test.osv\"到\"other.osv\"的不同:");
  EXPECT_EQ(comparison.lines, std::vector<std::string>{"艾琳娜 等级 11 → 12"});
  EXPECT_EQ(Compare(save, save).lines, std::vector<std::string>{"两个存档相同"});
  // An unreadable file leaves the lines empty and gives a critical notice, so it cannot be
  // mistaken for equal saves, which yield one line saying so.
  const Comparison missing = Compare(save, dir() / "gone.osv");
  EXPECT_TRUE(missing.lines.empty());
  ASSERT_EQ(missing.outcome.notices.size(), 1u);
  EXPECT_EQ(missing.outcome.notices[0].icon, Icon::Critical);
}

}  // namespace
}  // namespace osv::editor
