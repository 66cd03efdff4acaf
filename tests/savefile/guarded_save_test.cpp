// The write guards of the one write path: roll-back from memory, the journal replayed on the next
// opening, the writers' lock, the same-file check, and the names of the files kept beside a save.
#include "savefile/guarded_save.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "savefile/backups.h"
#include "savefile/planned_writes.h"
#include "savefile/save_fields.h"
#include "savefile/save_file.h"
#include "savefile/save_journal.h"
#include "savefile/save_session.h"
#include "savefile/seen_bytes.h"
#include "testsupport/gtest_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace osv {
namespace {

using test::Bytes;

const std::array<std::uint8_t, 4> kNewMoney{1, 2, 3, 4};

PlannedWrites MoneyAndName() {
  PlannedWrites writes;
  WriteMoney(writes, 0x04030201);
  WriteHeroName(writes, EncodeHeroName("AB"));
  return writes;
}

PlannedWrites Money() {
  PlannedWrites writes;
  WriteMoney(writes, 0x04030201);
  return writes;
}

// Saves `writes` through the guards; false when the last look found the file changed.
bool GuardedWrite(SaveFile& file, BackupKeeper& backups, const PlannedWrites& writes) {
  GuardedSave guard(file, writes);
  return guard.Write(backups);
}

// A save handle whose `failAt`-th write (counting from 0) fails, as a full or failing disk would.
class FailingSaveFile : public SaveFile {
 public:
  FailingSaveFile(OpenSaveSlot& slot, int failAt) : SaveFile(slot), failAt_(failAt) {}
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
    if (writes_++ == failAt_) throw Failure(Failure::kFileError, "写入失败: 磁盘读写错误");
    SaveFile::WriteAt(offset, bytes);
  }

 private:
  int failAt_;
  int writes_ = 0;
};

// The folder's entries other than the saves, by name.
std::vector<std::string> BackupFolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.description();
  }
  return "";
}

class GuardedSaveTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    original_ = test::SyntheticSave(7000, 11);
    path_ = WriteSave(original_);
  }
  std::filesystem::path Journal() const { return SaveJournal::PathFor(path_); }

  Bytes original_;
  std::filesystem::path path_;
};

TEST_F(GuardedSaveTest, AWriteThatFailsPutsTheOldBytesBackAtOnce) {
  Bytes edited = original_;
  test::Put(edited, layout::kMoneyField.offset, kNewMoney);
  test::Put(edited, layout::kHeroNameField.offset, Bytes{'A', 'B', ' ', ' '});
  // How many of the two writes succeed before the failure (2: none fails).
  for (const int succeeding : {0, 1, 2}) {
    SCOPED_TRACE("writes before the failure: " + std::to_string(succeeding));
    test::WriteFileBytes(path_, original_);
    std::filesystem::remove_all(dir() / "backup");
    FailingSaveFile file(openSave, succeeding);
    file.Open(path_);
    BackupKeeper backups;
    const std::string message =
        MessageOf([&] { EXPECT_TRUE(GuardedWrite(file, backups, MoneyAndName())); });
    file.Close();
    if (succeeding == 2) {
      EXPECT_EQ(message, "");
      EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), edited));
    } else {
      EXPECT_EQ(message, "写入失败: 磁盘读写错误。已恢复写入之前的内容, 存档没有被修改。");
      EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
    }
    EXPECT_FALSE(std::filesystem::exists(Journal()));
    // The backup is whole and alone: no temporary copy and no journal stay behind.
    const auto entries = BackupFolderEntries(dir() / "backup");
    ASSERT_EQ(entries.size(), 1u) << ::testing::PrintToString(entries);
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(backups.BackupOf(path_)), original_));
  }
}

TEST_F(GuardedSaveTest, TemporaryFilesLeftByAKilledSaveGoAtTheNextSave) {
  std::filesystem::create_directory(dir() / "backup");
  const Bytes leftover{'p', 'a', 'r', 't'};
  test::WriteFileBytes(dir() / "backup" / "test.osv.bak.part", leftover);
  test::WriteFileBytes(dir() / "backup" / "other.osv.journal.part", leftover);
#ifndef _WIN32
  // A link under the temporary name is removed itself; the file it names is not written.
  test::WriteFileBytes(dir() / "outside.dat", leftover);
  std::filesystem::create_symlink(dir() / "outside.dat",
                                  dir() / "backup" / "test.osv.journal.part");
#else
  test::WriteFileBytes(dir() / "backup" / "test.osv.journal.part", leftover);
#endif
  SaveFile file(openSave);
  file.Open(path_);
  BackupKeeper backups;
  EXPECT_TRUE(GuardedWrite(file, backups, Money()));
  file.Close();
  const auto entries = BackupFolderEntries(dir() / "backup");
  ASSERT_EQ(entries.size(), 2u) << ::testing::PrintToString(entries);
  EXPECT_EQ(entries[0], "other.osv.journal.part");  // another save's, not ours to remove
  EXPECT_EQ(backups.BackupOf(path_).filename().string(), entries[1]);
#ifndef _WIN32
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(dir() / "outside.dat"), leftover));
#endif
}

TEST_F(GuardedSaveTest, TheNextOpeningPutsBackWhatAnInterruptedSaveLeft) {
  const Bytes replacement = test::SyntheticSave(7000, 12);
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    bool restored;
    const char* told;  // part of the notice
  };
  const Case cases[] = {
      {"killed halfway", [] {}, true, "已把它恢复为那次保存之前的内容"},
      // Known by its bytes, not by where it lies: a copied folder, a disk back under another
      // device number.
      {"copied with its folder",
       [&] {
         test::WriteFileBytes(dir() / "copy.osv", test::ReadFileBytes(path_));
         std::filesystem::rename(dir() / "copy.osv", path_);
       },
       true, "已把它恢复为那次保存之前的内容"},
      {"replaced by rename",
       [&] {
         test::WriteFileBytes(dir() / "new.osv", replacement);
         std::filesystem::rename(dir() / "new.osv", path_);
       },
       false, "不是为现在的这个文件写的"},
      {"saved over in place by another program",
       [&] {
         Bytes now = test::ReadFileBytes(path_);
         now[100] ^= 0xFF;
         test::WriteFileBytes(path_, now);
       },
       false, "被其他程序修改过"},
      {"journal damaged",
       [&] {
         Bytes journal = test::ReadFileBytes(Journal());
         journal[20] ^= 0x01;
         test::WriteFileBytes(Journal(), journal);
       },
       false, "日志已损坏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir() / "backup");
    test::WriteFileBytes(path_, original_);
    test::InterruptSave(path_);
    ASSERT_TRUE(std::filesystem::exists(Journal()));
    c.meanwhile();
    const Bytes journal = test::ReadFileBytes(Journal());
    const Bytes before = test::ReadFileBytes(path_);

    // Any opening, by any reader.
    SaveRun run;
    SaveSession session(run, path_);
    session.ReadFields();
    const std::string notice = session.TakeRecoveryNotice();
    EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
    EXPECT_NE(notice.find("test.osv"), std::string::npos) << notice;
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), c.restored ? original_ : before));
    EXPECT_FALSE(std::filesystem::exists(Journal()));
    // A journal that was not replayed is kept aside, whole, for whoever wants to look.
    const auto aside = dir() / "backup" / "test.osv.journal.1.unused";
    EXPECT_EQ(std::filesystem::exists(aside), !c.restored);
    if (!c.restored) {
      EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(aside), journal));
    }

    // Told once: the next opening finds nothing to do.
    session.ReadInventory();
    EXPECT_EQ(session.TakeRecoveryNotice(), "");
  }
}

TEST_F(GuardedSaveTest, AChangeWhileTheOverwriteQuestionIsOpenIsAskedAboutAgain) {
  SaveRun run;
  SaveSession session(run, path_);
  session.ReadFields();
  // The game saves its money before our save, and its name while we ask about the money.
  Bytes game = original_;
  test::Put(game, layout::kMoneyField.offset, Bytes{9, 9, 9, 9});
  test::WriteFileBytes(path_, game);
  test::Put(game, layout::kHeroNameField.offset, Bytes{'G', 'M', ' ', ' '});
  SavePlan plan;
  plan.money = "5";
  plan.heroName = "AB";
  const SaveResult asked = session.Save(plan);
  ASSERT_EQ(asked.outcome, SaveResult::Outcome::Asks);
  test::WriteFileBytes(path_, game);
  // Yes to the question about the money: the name the game wrote since is asked about anew.
  const SaveResult again = session.Save(plan, Overwrite::IfStill(*asked.token));
  EXPECT_EQ(again.outcome, SaveResult::Outcome::Asks);
  EXPECT_NE(again.token, asked.token);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), game));
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

#ifndef _WIN32
TEST_F(GuardedSaveTest, ASecondWriterWaitsBrieflyAndIsThenRefused) {
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "the first writer finishes soon" : "the first writer keeps on");
    std::filesystem::remove_all(dir() / "backup");
    const int other = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::thread first([&] {
      if (released)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      else
        std::this_thread::sleep_for(SaveFile::kWriterWait + std::chrono::seconds(1));
      ::close(other);
    });
    SaveFile file(openSave);
    file.Open(path_);
    BackupKeeper backups;
    const auto start = std::chrono::steady_clock::now();
    const std::string message = MessageOf([&] { GuardedWrite(file, backups, Money()); });
    const auto waited = std::chrono::steady_clock::now() - start;
    file.Close();
    first.join();
    if (released) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(test::ReadFileBytes(path_)[layout::kMoneyField.offset], 1);
    } else {
      EXPECT_EQ(message,
                "写入存档文件\"test.osv\"失败: "
                "另一个程序正在保存这个存档, 等待之后仍未结束; 请稍后再试");
      EXPECT_GE(waited, SaveFile::kWriterWait);
      EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
      EXPECT_TRUE(BackupFolderEntries(dir() / "backup").empty());
    }
    test::WriteFileBytes(path_, original_);
  }
}
#endif

TEST_F(GuardedSaveTest, OnlyTheFileAtThePathWithItsOpeningSizeIsWritten) {
  const Bytes other = test::SyntheticSave(7000, 13);
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    const char* cause;
  };
  const Case cases[] = {
#ifndef _WIN32
      // Windows refuses to delete or replace a save the editor holds (see the file handle tests).
      {"replaced by rename",
       [&] {
         test::WriteFileBytes(dir() / "new.osv", other);
         std::filesystem::rename(dir() / "new.osv", path_);
       },
       "文件在打开后被删除或替换了"},
      {"replaced by rename, the old file kept by another link",
       [&] {
         std::filesystem::create_hard_link(path_, dir() / "kept.osv");
         test::WriteFileBytes(dir() / "new.osv", other);
         std::filesystem::rename(dir() / "new.osv", path_);
       },
       "文件在打开后被删除或替换了"},
      {"deleted", [&] { std::filesystem::remove(path_); }, "文件在打开后被删除或替换了"},
#endif
      {"cut", [&] { std::filesystem::resize_file(path_, 6900); }, "文件在打开后被截短了"},
      {"extended", [&] { std::filesystem::resize_file(path_, 7100); },
       "文件在打开后被其他程序改变了长度"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir());
    std::filesystem::create_directory(dir());
    test::WriteFileBytes(path_, original_);
    SaveFile file(openSave);
    file.Open(path_);
    c.meanwhile();
    const auto filesBefore = BackupFolderEntries(dir());
    std::map<std::string, Bytes> bytesBefore;
    for (const auto& name : filesBefore) bytesBefore[name] = test::ReadFileBytes(dir() / name);
    const Bytes openBefore = ReadUntracked(file, 0, static_cast<std::size_t>(file.CurrentSize()));

    BackupKeeper backups;
    const std::string message = MessageOf([&] { GuardedWrite(file, backups, Money()); });
    EXPECT_EQ(message, std::string("写入存档文件\"test.osv\"失败: ") + c.cause);
    // Neither the open file nor any file in the folder changed, and no backup was made.
    EXPECT_TRUE(test::SameBytes(ReadUntracked(file, 0,
                                              static_cast<std::size_t>(file.CurrentSize())),
                                openBefore));
    file.Close();
    EXPECT_EQ(BackupFolderEntries(dir()), filesBefore);
    for (const auto& [name, bytes] : bytesBefore) {
      EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(dir() / name), bytes)) << name;
    }
  }
}

TEST_F(GuardedSaveTest, ASaveWithTheLongestNamesIsSavedWithItsBackupAndJournalShortened) {
  const std::string ascii255(251, 'a');
  std::string chinese;
  while (chinese.size() + 3 <= 251) chinese += "存";  // 3 bytes each in UTF-8
  chinese += "a";
  for (const std::string& stem : {std::string(232, 'b'), ascii255, chinese}) {
    const std::string name = stem + ".osv";
    SCOPED_TRACE(std::to_string(name.size()) + " bytes of name");
    const auto path = WriteSave(original_, name);
    SaveFile file(openSave);
    file.Open(path);
    BackupKeeper backups;
    EXPECT_TRUE(GuardedWrite(file, backups, Money()));
    file.Close();
    EXPECT_EQ(test::ReadFileBytes(path)[layout::kMoneyField.offset], 1);
    const std::string backup = backups.BackupOf(path).filename().string();
    EXPECT_LE(backup.size(), 255u);
    EXPECT_TRUE(backup.ends_with(".bak")) << backup;
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(backups.BackupOf(path)), original_));
    const std::string journal = SaveJournal::PathFor(path).filename().string();
    EXPECT_LE(journal.size(), 255u);
    EXPECT_TRUE(journal.ends_with(".journal"));
    const std::size_t cut = journal.find('~');
    if (cut == std::string::npos) {
      EXPECT_EQ(journal, name + ".journal");
    } else {
      // Cut between characters, never inside one.
      EXPECT_TRUE(name.starts_with(journal.substr(0, cut))) << journal;
      EXPECT_TRUE(cut % 3 == 0 || stem != chinese) << journal;
    }
  }
  // Long names that share their beginning keep journals of their own.
  EXPECT_NE(SaveJournal::PathFor(dir() / (ascii255 + "1.osv")),
            SaveJournal::PathFor(dir() / (ascii255 + "2.osv")));
}

}  // namespace
}  // namespace osv
