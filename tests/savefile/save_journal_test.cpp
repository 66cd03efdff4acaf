// The journal beside a save as the next opening finds it: odd files under its name, journals
// crafted or damaged, later writes of another program inside its pieces, and the folder and
// link cases around it. Whatever the journal says, the save is written only inside what the
// journalled step may write, and only where the file still is the one the journal knows.
#include "savefile/save_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "savefile/planned_writes.h"
#include "savefile/save_fields.h"
#include "savefile/save_session.h"
#include "testsupport/gtest_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace osv {
namespace {

using test::Bytes;

// A journal of our own format, for rows that no save of ours would write.
class CraftedJournal {
 public:
  // Writes the fixed 33-byte head: 8 bytes of text, 1 for the step, then three numbers of 8 bytes.
  // Step and size are taken unchecked, so a test can state impossible ones.
  CraftedJournal(std::uint8_t step, std::uint64_t size) {
    Text("OSVJRNL2");
    Number(step, 1);
    Number(0, 8);  // file number
    Number(size, 8);
    Number(0, 8);  // digest of the rest: never reached by a damaged journal
  }
  // Takes any offset and length without a check and returns the object, so that calls chain up to
  // Finish.
  CraftedJournal& Piece(std::uint64_t offset, const std::string& old) {
    pieces_.push_back({offset, old});
    return *this;
  }
  // Puts the piece count, the pieces and a checksum behind the head. One piece of 7 bytes gives 33
  // + 4 + (8 + 4 + 7 + 4) + 8 = 68 bytes.
  Bytes Finish() const {
    Bytes out = bytes_;
    Append(out, pieces_.size(), 4);
    for (const auto& [offset, old] : pieces_) {
      Append(out, offset, 8);
      Append(out, old.size(), 4);
      out.insert(out.end(), old.begin(), old.end());
      Append(out, 0, 4);  // no writes
    }
    // 64-bit FNV-1a over everything before the checksum, wrapping modulo 2^64. Any field added to
    // the format has to be appended above this loop to be covered.
    std::uint64_t hash = 14695981039346656037u;
    for (const std::uint8_t byte : out) hash = (hash ^ byte) * 1099511628211u;
    Append(out, hash, 8);
    return out;
  }

 private:
  // Lowest byte first: 7000 is 0x1B58, so with width 8 it becomes 58 1B and six zeros. A width
  // above 8 would shift by more than the value has bits.
  static void Append(Bytes& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Number(std::uint64_t value, int width) { Append(bytes_, value, width); }
  void Text(std::string_view text) {
    for (const char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
  }

  Bytes bytes_;
  // Held back until Finish, because their count stands in front of them.
  std::vector<std::pair<std::uint64_t, std::string>> pieces_;
};

// The plan that InterruptedSave journals. Its values must equal the ones written there, or the
// file would hold bytes the journal does not know. The money is stored as 01 02 03 04, four
// different bytes, so a shifted or partial write shows.
PlannedWrites MoneyAndName() {
  PlannedWrites writes;
  WriteMoney(writes, 0x04030201);
  WriteHeroName(writes, EncodeHeroName("AB"));
  return writes;
}

// Gives a test a synthetic save of 7000 bytes and an empty backup folder beside it, then lets it
// leave a journal there and look at the next opening.
class SaveJournalTest : public test::TempDirTest {
 protected:
  // The base class comes first because dir() is used right after it. The backup folder is made
  // here since tests put files at the journal's path directly.
  void SetUp() override {
    TempDirTest::SetUp();
    original_ = test::SyntheticSave(7000, 21);
    path_ = WriteSave(original_);
    std::filesystem::create_directory(dir() / "backup");
  }
  std::filesystem::path Journal() const { return SaveJournal::PathFor(path_); }

  // A save of money and name cut short after `made` of its two writes (money, then name).
  void InterruptedSave(int made) {
    // The order of these objects matters: the file uses the slot and the journal uses the file, so
    // they must be destroyed in reverse.
    OpenSaveSlot slot;
    SaveFile file(slot);
    file.Open(path_);
    ASSERT_TRUE(file.Lock(std::chrono::milliseconds(0)));
    // Nothing tells the journal that the step is complete. It goes out of scope and its file stays
    // on disk, as after a crash.
    const SaveJournal journal(file, MoneyAndName(), JournalledStep::kSave);
    if (made >= 1) WriteMoney(file, 0x04030201);
    if (made >= 2) WriteHeroName(file, EncodeHeroName("AB"));
  }

  // What a reader's opening tells.
  std::string OpeningNotice() {
    // A new run and session know nothing of the earlier one, like a program just started.
    // ReadFields opens the save, which is when the journal is looked at; the notice is empty if
    // there was nothing to tell.
    SaveRun run;
    SaveSession session(run, path_);
    session.ReadFields();
    return session.TakeRecoveryNotice();
  }

  // Reads the fields first, because a save refuses regions it has not read. Returns the failure's
  // text, or an empty string when the save went through.
  std::string SaveMoney(SaveRun& run) {
    SaveSession session(run, path_);
    session.ReadFields();
    SavePlan plan;
    plan.money = "99";
    const SaveResult result = session.Save(plan);
    return result.failure ? result.failure->description() : "";
  }

  Bytes original_;
  std::filesystem::path path_;
};

#ifndef _WIN32
TEST_F(SaveJournalTest, AnOddFileUnderTheJournalsNameIsLeftAloneAndNamedOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* told;
  };
  // Each maker puts its object at the journal's path, and told is the part of the notice that must
  // name its kind. The sparse file claims 3 * 2^30 = 3221225472 bytes while taking almost no disk
  // space.
  const Case cases[] = {
      // Each one used to hang, throw in English, run out of memory or read gigabytes.
      {"a FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, "特殊文件"},
      {"a folder", [](const auto& at) { std::filesystem::create_directory(at); }, "文件夹"},
      {"a link to /dev/zero",
       [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); }, "符号链接"},
      {"a 3 GiB sparse file",
       [](const auto& at) {
         test::WriteFileBytes(at, Bytes{1});
         std::filesystem::resize_file(at, std::uintmax_t{3} << 30);
       },
       "过大的文件 (3221225472 字节)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir() / "backup");
    std::filesystem::create_directory(dir() / "backup");
    c.make(Journal());
    // symlink_status looks at the link itself. Following it would report the device behind
    // /dev/zero and miss a link that had been replaced.
    const auto kind = std::filesystem::symlink_status(Journal()).type();
    const std::string notice = OpeningNotice();
    EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
    EXPECT_NE(notice.find("保持原样"), std::string::npos) << notice;
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));

    // Told once a session, however often it opens the file.
    SaveRun run;
    SaveSession session(run, path_);
    session.ReadFields();
    EXPECT_NE(session.TakeRecoveryNotice(), "");
    // A second opening in the same session, with the odd file still in place, must stay silent.
    session.ReadInventory();
    EXPECT_EQ(session.TakeRecoveryNotice(), "");

    // A save would have to replace it: refused, naming the journal's place.
    const std::string refused = SaveMoney(run);
    EXPECT_NE(refused.find("无法写入保存日志"), std::string::npos) << refused;
    EXPECT_NE(refused.find("保持原样"), std::string::npos) << refused;
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
    EXPECT_EQ(std::filesystem::symlink_status(Journal()).type(), kind);
  }
}
#endif

TEST_F(SaveJournalTest, AJournalReachingBeyondItsStepIsDamagedAndSetAsideUnread) {
  constexpr std::uint8_t kSave = 1;
  constexpr std::uint8_t kWholeFile = 2;
  struct Case {
    const char* what;
    Bytes journal;
  };
  // The first two break the reach of a save: record 0 covers 2660 to 2692, so 2660 + 33 is the
  // first byte behind it. The next two break the bounds of a 7000-byte file, which hold even for a
  // whole-file step. The last one aims at the money field, so that its step number is what is
  // wrong.
  const Case cases[] = {
      {"a save's piece over the file's first bytes",
       CraftedJournal(kSave, 7000).Piece(0, "PWNED!!").Finish()},
      {"a save's piece over the bytes behind a record",
       CraftedJournal(kSave, 7000).Piece(2660 + 33, "PWN").Finish()},
      {"a piece longer than the file",
       CraftedJournal(kWholeFile, 7000).Piece(0, std::string(8192, 'P')).Finish()},
      // offset + length wraps past 2^63 and would pass a check that adds them.
      {"an offset of 2^63 - 2",
       CraftedJournal(kWholeFile, 7000).Piece((std::uint64_t{1} << 63) - 2, "PWNED!!").Finish()},
      {"an unknown step", CraftedJournal(7, 7000).Piece(5834, "PWNE").Finish()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir() / "backup");
    std::filesystem::create_directory(dir() / "backup");
    test::WriteFileBytes(Journal(), c.journal);
    const std::string notice = OpeningNotice();
    EXPECT_NE(notice.find("日志已损坏"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("已把它恢复"), std::string::npos) << notice;
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
    // The damaged journal is moved here with its bytes unchanged. The move is also why the next
    // opening has nothing to tell.
    const auto aside = dir() / "backup" / "test.osv.journal.1.unused";
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(aside), c.journal));
    EXPECT_EQ(OpeningNotice(), "") << "told again at the next opening";
  }
}

TEST_F(SaveJournalTest, ALaterWriteOfAnotherProgramInsideAPieceStays) {
  const Bytes gameName{'G', 'M', ' ', ' '};
  const Bytes gameMoney{9, 9, 9, 9};
  struct Case {
    const char* what;
    int made;  // of the save's two writes, money then name
    std::function<void(Bytes&)> game;
    bool moneyBack, nameBack;
    const char* told;
  };
  // A field goes back only if the other program left it alone. In the first case the money still
  // holds our 01 02 03 04 and is restored, while the name holds GM, neither old nor planned, and
  // stays. In the last case nothing of ours was written, so restoring the name changes no byte.
  const Case cases[] = {
      {"the game writes the name after a cut behind the money", 1,
       [&](Bytes& save) { test::Put(save, layout::kHeroNameField.offset, gameName); }, true, false,
       "已把金钱恢复为那次保存之前的内容; 主角名字在那之后被其他程序"},
      {"the game writes the money after a cut behind the name", 2,
       [&](Bytes& save) { test::Put(save, layout::kMoneyField.offset, gameMoney); }, false, true,
       "已把主角名字恢复为那次保存之前的内容; 金钱在那之后被其他程序"},
      {"the game writes the money before our first write", 0,
       [&](Bytes& save) { test::Put(save, layout::kMoneyField.offset, gameMoney); }, false, true,
       "。金钱在那之后被其他程序"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(path_, original_);
    InterruptedSave(c.made);
    Bytes afterGame = test::ReadFileBytes(path_);
    c.game(afterGame);
    test::WriteFileBytes(path_, afterGame);

    const std::string notice = OpeningNotice();
    EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
    // Starts from the file as the game left it, so the game's field is expected to survive and
    // just the marked fields return to the original bytes.
    Bytes expected = afterGame;
    const auto back = [&](const layout::Region& region) {
      test::Put(expected, region.offset,
                std::span(original_).subspan(static_cast<std::size_t>(region.offset),
                                             static_cast<std::size_t>(region.length)));
    };
    if (c.moneyBack) back(layout::kMoneyField);
    if (c.nameBack) back(layout::kHeroNameField);
    EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), expected));
    // The journal is used up even when part of it was not applied, so the next opening does not
    // try again.
    EXPECT_FALSE(std::filesystem::exists(Journal()));
  }
}

TEST_F(SaveJournalTest, ASaveOfTheLeastLengthCutBeforeItsLastPieceIsPutBack) {
  // The name ends where such a file ends.
  original_ = test::SyntheticSave(static_cast<std::size_t>(layout::kMinimumFileSize), 22);
  test::WriteFileBytes(path_, original_);
  // The name covers 6674 to 6677 of a 6678-byte file. A bounds check that refused a piece ending
  // exactly at the file's end would call this journal damaged.
  InterruptedSave(1);
  EXPECT_NE(OpeningNotice().find("已把它恢复"), std::string::npos);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
}

TEST_F(SaveJournalTest, AWholeFileStepMayPutBackAnyByteOfTheFile) {
  PlannedWrites whole;
  const Bytes backup = test::SyntheticSave(7000, 23);
  whole.WriteAt(0, backup);
  {
    OpenSaveSlot slot;
    SaveFile file(slot);
    file.Open(path_);
    const SaveJournal journal(file, whole, JournalledStep::kWholeFile);
    // Stops after 3000 of 7000 bytes, so the file is part backup and part original. Recovery has
    // to reach offset 0, which a journal of a normal save may not touch.
    file.WriteAt(0, std::span(backup).first(3000));
  }
  EXPECT_NE(OpeningNotice().find("已把它恢复"), std::string::npos);
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
}

TEST_F(SaveJournalTest, AStepNeverJournalsAPieceBeyondItsReach) {
  PlannedWrites outside;
  outside.WriteAt(0, Bytes{'P', 'W', 'N'});
  OpenSaveSlot slot;
  SaveFile file(slot);
  file.Open(path_);
  // The constructor itself must fail, before a journal exists that the next opening would have to
  // reject. FailureNumber gives 0 when nothing was thrown.
  EXPECT_NE(test::FailureNumber([&] { SaveJournal(file, outside, JournalledStep::kSave); }), 0);
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

#ifndef _WIN32
TEST_F(SaveJournalTest, LinksAreReadButNeverWrittenThrough) {
  std::filesystem::create_directory(dir() / "outside");
  const auto target = dir() / "outside" / "target.dat";
  test::WriteFileBytes(target, original_);
  std::filesystem::create_directory(dir() / "shared");
  const auto link = dir() / "shared" / "evil.osv";
  // The target is relative to the link's own folder, shared, so it leads to outside/target.dat.
  std::filesystem::create_symlink("../outside/target.dat", link);

  SaveRun run;
  SaveSession session(run, link);
  const auto money = static_cast<std::size_t>(layout::kMoneyField.offset);
  // The money is stored lowest byte first. The top byte is widened to unsigned before the shift by
  // 24, which could otherwise run into the sign bit of an int.
  EXPECT_EQ(static_cast<std::uint32_t>(session.ReadFields().money),
            original_[money] | original_[money + 1] << 8 | original_[money + 2] << 16 |
                static_cast<std::uint32_t>(original_[money + 3]) << 24);
  SavePlan plan;
  plan.money = "99";
  // Even Overwrite::Always, which skips the question about outside changes, does not permit
  // writing through a link.
  const SaveResult result = session.Save(plan, Overwrite::Always());
  ASSERT_EQ(result.outcome, SaveResult::Outcome::Failed);
  EXPECT_NE(result.failure->description().find("符号链接"), std::string::npos);
  EXPECT_NE(result.failure->description().find("../outside/target.dat"), std::string::npos)
      << result.failure->description();
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(target), original_));
  EXPECT_FALSE(std::filesystem::exists(dir() / "shared" / "backup"));
}

TEST_F(SaveJournalTest, ABackupFolderThatIsNoPlainFolderIsNeitherReadNorWritten) {
  // Another save's journal, in a folder the link leads to.
  std::filesystem::create_directory(dir() / "outside");
  const auto outsideJournal = dir() / "outside" / "test.osv.journal";
  // Leaves a journal that fits this save, then moves it behind the link under the same file name.
  // Following the link would therefore find it and put the money back.
  InterruptedSave(1);
  std::filesystem::rename(Journal(), outsideJournal);
  const Bytes journal = test::ReadFileBytes(outsideJournal);
  const Bytes cut = test::ReadFileBytes(path_);
  std::filesystem::remove_all(dir() / "backup");
  std::filesystem::create_directory_symlink(dir() / "outside", dir() / "backup");

  EXPECT_EQ(OpeningNotice(), "");
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(outsideJournal), journal));
  // The save keeps its half-written state, which proves the journal was not applied.
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), cut));

  SaveRun run;
  const std::string refused = SaveMoney(run);
  EXPECT_NE(refused.find(PathText(dir() / "backup") + "\"不是文件夹"), std::string::npos)
      << refused;
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), cut));
  // One entry, the moved journal, means that no backup or new journal was written through the
  // link.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir() / "outside"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SaveJournalTest, NoWriteBitIsReadOnlyForEveryone) {
  // A superuser can open such a file for writing all the same, so the refusal has to come from the
  // permission bits and not from a failed open.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  SaveRun run;
  const std::string refused = SaveMoney(run);
  EXPECT_NE(refused.find("只读"), std::string::npos)
      << refused << " (as uid " << ::geteuid() << ")";
  EXPECT_TRUE(test::SameBytes(test::ReadFileBytes(path_), original_));
  // SetUp already made the backup folder, so the journal file is what is looked for here.
  EXPECT_FALSE(std::filesystem::exists(dir() / "backup" / "test.osv.journal"));
}
#endif

}  // namespace
}  // namespace osv
