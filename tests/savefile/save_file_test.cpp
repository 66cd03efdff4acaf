/*
 * Exercises opening, reading, writing and closing a save against real files in a temporary folder,
 * including what happens when the file is short, missing, locked, a pipe, or changed by the game
 * meanwhile. A test typically writes a synthetic save, opens it through a handle tied to the
 * shared openSave, acts on it, closes it and compares the whole file with the bytes expected.
 * Refusals arrive as exceptions, which a helper turns into text for comparison. Because openSave
 * admits one open save at a time, a handle must be closed or destroyed before another can open a
 * file.
 */
#include "savefile/save_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "savefile/backups.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_folder.h"
#include "testsupport/gtest_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace osv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Hex;
using test::ReadFileBytes;
using test::SyntheticSave;

constexpr auto kMinimumSize = static_cast<std::size_t>(layout::kMinimumFileSize);

// The description of the Failure that `action` throws, or "" when it completes. Refusals are
// compared word for word: the player reads the same text whichever system the editor runs on.
template <typename Action>
std::string FailureText(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    // Non-fatal, so the text still goes back for comparison when the number is wrong. An exception
    // of another type is not caught and fails the test.
    EXPECT_EQ(failure.number(), Failure::kFileError);
    return failure.description();
  }
  return {};
}

// The range is not checked: offset plus count must stay within `bytes`.
Bytes Slice(const Bytes& bytes, std::int64_t offset, std::size_t count) {
  return Bytes(bytes.begin() + offset, bytes.begin() + offset + static_cast<std::ptrdiff_t>(count));
}

class SaveFileTest : public test::TempDirTest {
 protected:
  void TearDown() override {
    // Frees whatever a test left open before the base class tidies up; Windows would not delete a
    // file held without delete sharing.
    openSave.CloseAll();
    TempDirTest::TearDown();
  }
};

TEST_F(SaveFileTest, ReadNextContinuesBehindLastRead) {
  const Bytes save = SyntheticSave(1);
  SaveFile file(openSave);
  file.Open(WriteSave(save));
  // With the party at offset p, the reads cover p, then p+1, then p+2 to p+4: each ReadNext starts
  // where the read before it ended, and ReadAt moves that place.
  EXPECT_EQ(file.ReadAt(layout::kPartyBytes.offset, 1), Slice(save, layout::kPartyBytes.offset, 1));
  EXPECT_EQ(file.ReadNext(1), Slice(save, layout::kPartyBytes.offset + 1, 1));
  EXPECT_EQ(file.ReadNext(3), Slice(save, layout::kPartyBytes.offset + 2, 3));
  EXPECT_EQ(file.ReadAt(0, 2), Slice(save, 0, 2));
  EXPECT_EQ(file.ReadNext(2), Slice(save, 2, 2));
  EXPECT_EQ(file.ReadAt(layout::kHeroNameField.offset, 4),
            Slice(save, layout::kHeroNameField.offset, 4));
}

TEST_F(SaveFileTest, ReadsInPiecesEachWhereItBelongs) {
  // The access model's "read at, then read next": every piece is a read of its own.
  struct Recorder : ByteNotes {
    std::vector<std::pair<std::int64_t, std::size_t>> reads;
    void Note(std::int64_t offset, std::span<const std::uint8_t> bytes) override {
      reads.emplace_back(offset, bytes.size());
    }
  } recorder;
  const Bytes save = SyntheticSave(3);
  SaveFile file(openSave);
  // Tracking starts before Open, so the exact list expected below also requires that opening notes
  // nothing. The recorder is declared before the file and so outlives it.
  file.Track(&recorder);
  file.Open(WriteSave(save));
  const std::int64_t at = layout::kNormalItemSlots.offset;
  std::array<std::uint8_t, 5> bytes{};
  file.ReadInPieces(at, bytes, 2);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Slice(save, at, 5));
  const std::vector<std::pair<std::int64_t, std::size_t>> expected{
      {at, 2}, {at + 2, 2}, {at + 4, 1}};  // the last piece as far as the bytes reach
  EXPECT_EQ(recorder.reads, expected);
  EXPECT_EQ(file.ReadNext(1), Slice(save, at + 5, 1));
}

TEST_F(SaveFileTest, WritesInPlaceAndKeepsSize) {
  const Bytes name{0x41, 0x42, 0x20, 0x20};
  for (const std::size_t size : {kMinimumSize, kMinimumSize + 1, std::size_t{8192}}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    Bytes save = SyntheticSave(size, 2);
    const fs::path path = WriteSave(save);
    SaveFile file(openSave);
    file.Open(path);
    file.WriteAt(layout::kHeroNameField.offset, name);
    // Writes the last byte of the minimum, offset 6677. It is also the name's fourth byte, already
    // 20, so the expected bytes need no second change.
    file.WriteAt(layout::kMinimumFileSize - 1, Bytes{0x20});
    file.Close();
    test::Put(save, layout::kHeroNameField.offset, name);
    EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), save));
  }
}

TEST_F(SaveFileTest, RefusesFileShorterThanLayout) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kMinimumSize - 1}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    const fs::path path = WriteSave(SyntheticSave(size, 3), "short.osv");
    SaveFile file(openSave);
    // Built in place: GCC 12 warns falsely (-Wrestrict) on a chain of + with a literal in front.
    std::string expected = "存档文件\"short.osv\"只有 ";
    expected += NumberToText(static_cast<std::int32_t>(size));
    expected += " 字节, 不足 6678 字节, 不是有效的存档";
    EXPECT_EQ(FailureText([&] { file.Open(path); }), expected);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(fs::file_size(path), size);
  }
  // A refused file leaves no handle behind.
  SaveFile other(openSave);
  other.Open(WriteSave(SyntheticSave(4)));
  EXPECT_TRUE(other.IsOpen());
}

TEST_F(SaveFileTest, MissingFileFailsAndIsNotCreated) {
  const fs::path path = dir() / "gone.osv";
  SaveFile file(openSave);
  EXPECT_EQ(FailureText([&] { file.Open(path); }), "打开存档文件\"gone.osv\"失败: 文件不存在");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SaveFileTest, DirectoryIsRefused) {
  const fs::path path = dir() / "folder.osv";
  fs::create_directory(path);
  SaveFile file(openSave);
  EXPECT_EQ(FailureText([&] { file.Open(path); }),
            "打开存档文件\"folder.osv\"失败: 这是一个文件夹");
  EXPECT_FALSE(file.IsOpen());
}

#ifndef _WIN32
// Root writes through any permission bits; for the scope, act as an ordinary user.
class WithoutRootPowers {
 public:
  // Changes the effective user alone, so a root process keeps the right to switch back in the
  // destructor. For an ordinary user nothing happens and `dropped_` stays false.
  WithoutRootPowers() {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) dropped_ = ::seteuid(kNobody) == 0;
  }
  ~WithoutRootPowers() {
    if (dropped_ && ::seteuid(0) != 0) ADD_FAILURE() << "cannot regain root";
  }
  WithoutRootPowers(const WithoutRootPowers&) = delete;
  WithoutRootPowers& operator=(const WithoutRootPowers&) = delete;

 private:
  bool dropped_ = false;
};

// Asks the system instead of judging by the mode bits. Without O_CREAT a missing file is not
// created.
bool CanOpenForWriting(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}
#endif

TEST_F(SaveFileTest, ReadOnlyFileReadsButRefusesWrites) {
  const Bytes save = SyntheticSave(5);
  const fs::path path = WriteSave(save, "locked.osv");
  // The substituted user must be able to enter the folder; otherwise the open would fail there and
  // not reach the file's own permissions.
  fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
#ifndef _WIN32
    // Declared before the file, so the file is closed first and root returns after it. The skip
    // leaves through the same destructor.
    WithoutRootPowers user;
    if (CanOpenForWriting(path)) GTEST_SKIP() << "permission bits do not stop writes here";
#endif
    SaveFile file(openSave);
    // Opening succeeds without write permission; the refusal comes with the first write.
    file.Open(path);
    EXPECT_EQ(file.ReadAt(layout::kMoneyField.offset, 4),
              Slice(save, layout::kMoneyField.offset, 4));
    EXPECT_EQ(FailureText([&] {
                file.WriteAt(layout::kMoneyField.offset, Bytes{1, 2, 3, 4});
              }),
              "写入存档文件\"locked.osv\"失败: 文件是只读的");
  }
  EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), save));
}

// A caller that only reads asks for no more; messages then name the file as that caller does.
TEST_F(SaveFileTest, OpenedForReadingOnlyReadsAndRefusesWritesInTheCallersWords) {
  const Bytes save = SyntheticSave(6);
  const fs::path path = WriteSave(save, "test.osv");
  SaveFile file(openSave);
  // The file itself is writable, so the refusal below stems from the access asked for. The second
  // argument is repeated in the message as given, not resolved to a path.
  file.Open(path, "saves/../test.osv", SaveFile::Access::ReadOnly);
  EXPECT_EQ(file.ReadAt(layout::kMoneyField.offset, 4), Slice(save, layout::kMoneyField.offset, 4));
  EXPECT_EQ(FailureText([&] {
              file.WriteAt(layout::kMoneyField.offset, Bytes{1, 2, 3, 4});
            }),
            "写入存档文件\"saves/../test.osv\"失败: 文件是只读的");
  file.Close();
  EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), save));
}

#ifndef _WIN32
TEST_F(SaveFileTest, FifoIsRefusedWithoutWaitingForWriter) {
  // Opening a FIFO for reading normally blocks until a writer appears. 0644 lets its owner write
  // and 0444 does not, so the open is tried on both kinds of pipe.
  for (const mode_t mode : {mode_t{0644}, mode_t{0444}}) {
    SCOPED_TRACE(testing::Message() << "mode " << std::oct << mode);
    const fs::path path = dir() / ("pipe" + std::to_string(mode) + ".osv");
    // mkfifo applies the process's umask, so chmod sets the exact bits afterwards.
    ASSERT_EQ(::mkfifo(path.c_str(), mode), 0);
    ::chmod(path.c_str(), mode);
    fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    WithoutRootPowers user;
    SaveFile file(openSave);
    ::alarm(10);  // a blocked open ends the test process instead of hanging the run
    const std::string text = FailureText([&] { file.Open(path); });
    ::alarm(0);
    EXPECT_NE(text.find(path.filename().string()), std::string::npos) << text;
    EXPECT_FALSE(file.IsOpen());
  }
}
#endif

TEST_F(SaveFileTest, WriteNeverExtendsFile) {
  const Bytes save = SyntheticSave(6);
  const fs::path path = WriteSave(save);
  SaveFile file(openSave);
  file.Open(path);
  const struct {
    std::int64_t offset;
    std::size_t count;
  } cases[] = {{layout::kMinimumFileSize - 1, 2}, {layout::kMinimumFileSize, 1}, {100000, 4}};
  // The first case starts on the file's last byte and runs one past it. The write must be refused
  // as a whole, since the final comparison would show that byte as EE.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.count << " bytes");
    EXPECT_NE(FailureText([&] { file.WriteAt(c.offset, Bytes(c.count, 0xEE)); }), "");
  }
  file.Close();
  EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), save));
}

TEST_F(SaveFileTest, WriteFailsWhenFileWasCutAfterOpening) {
  const fs::path path = WriteSave(SyntheticSave(7));
  SaveFile file(openSave);
  file.Open(path);
  // The name field at 6674 now lies behind the end. Writing there would make the system grow the
  // file and fill the gap, so the size has to be checked at the write and not just at opening.
  fs::resize_file(path, 6000);
  EXPECT_EQ(FailureText([&] { file.WriteAt(layout::kHeroNameField.offset, Bytes(4, 0x20)); }),
            "写入存档文件\"test.osv\"失败: 文件在打开后被截短了");
  file.Close();
  EXPECT_EQ(fs::file_size(path), 6000u);
}

#ifdef _WIN32
// The handle does not share deleting, and Windows refuses to put another file in the place of an
// open one whatever its share modes.
constexpr bool kOpenFileCanGo = false;
#else
// On POSIX systems a name can be removed or given to another file while a handle is open; the
// handle then still refers to the old file.
constexpr bool kOpenFileCanGo = true;
#endif

// The game may save while the editor holds the file: by writing into it, or by putting a new file
// in its place. The editor then reads what the game wrote, and never writes into a file that no
// folder holds any more.
TEST_F(SaveFileTest, TheGameMayWriteDeleteOrReplaceTheOpenFile) {
  const Bytes save = SyntheticSave(12);
  const fs::path path = WriteSave(save);
  SaveFile file(openSave);
  file.Open(path);
  const Bytes gameMoney{9, 8, 7, 6};
  {
    // `in` together with `out` opens the file without emptying it; `out` alone would truncate it.
    std::fstream game(path, std::ios::in | std::ios::out | std::ios::binary);
    game.seekp(layout::kMoneyField.offset);
    game.write(reinterpret_cast<const char*>(gameMoney.data()), 4);
    ASSERT_TRUE(game.good());
  }
  // The editor's handle has been open since before the game wrote, so bytes kept from opening
  // would show up here.
  EXPECT_EQ(file.ReadAt(layout::kMoneyField.offset, 4), gameMoney);
  file.WriteAt(layout::kHeroNameField.offset, Bytes(4, 0x20));
  file.Close();

  const Bytes replacement = SyntheticSave(13);
  const Bytes name{0xD5, 0xC5, 0xC8, 0xFD};
  using GameSave = bool (*)(const fs::path& path, const fs::path& newFile);
  // The lambdas capture nothing and so convert to plain function pointers. They use the error_code
  // overloads, which report a refusal by the system as a result where the others would throw.
  const struct {
    const char* what;
    GameSave saveByTheGame;  // false when the system refuses it
    bool systemAllowsIt;
  } cases[] = {
      {"deleted",
       [](const fs::path& p, const fs::path&) {
         std::error_code error;
         return fs::remove(p, error);
       },
       kOpenFileCanGo},
      {"replaced",
       [](const fs::path& p, const fs::path& newFile) {
         std::error_code error;
         fs::rename(newFile, p, error);
         return !error;
       },
       kOpenFileCanGo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSave(save);
    const fs::path newFile = WriteSave(replacement, "new.osv");
    file.Open(path);
    ASSERT_EQ(c.saveByTheGame(path, newFile), c.systemAllowsIt);
    // Once the name is gone or leads to another file, the old handle would still accept the bytes
    // and the edit would be lost unnoticed; hence a refusal is expected in those cases.
    const std::string text =
        FailureText([&] { file.WriteAt(layout::kHeroNameField.offset, name); });
    file.Close();
    if (!c.systemAllowsIt) {
      EXPECT_EQ(text, "");
      Bytes expected = save;
      test::Put(expected, layout::kHeroNameField.offset, name);
      EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), expected));
    } else {
      EXPECT_EQ(text, "写入存档文件\"test.osv\"失败: 文件在打开后被删除或替换了");
      // What the game left in the folder stays as the game wrote it.
      if (fs::exists(path)) {
        EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), replacement));
      }
    }
  }
}

TEST_F(SaveFileTest, ChineseFolderAndFileNamesWork) {
  const fs::path folder = dir() / PathFromUtf8("存档");
  fs::create_directory(folder);
  Bytes save = SyntheticSave(14);
  const fs::path path = folder / PathFromUtf8("第一章.osv");
  test::WriteFileBytes(path, save);

  // Listed before the backup is made, with the save as the folder's one entry.
  const auto listed = ListSaveFiles(folder);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(PathText(listed[0]), "第一章.osv");

  SaveFile file(openSave);
  file.Open(path);
  EXPECT_EQ(file.DisplayName(), "第一章.osv");

  BackupKeeper backups;
  // Taken before the first write, so the backup holds the bytes as they were.
  backups.EnsureBackup(file);
  EXPECT_EQ(PathText(backups.BackupOf(path).parent_path().filename()), "backup");
  EXPECT_TRUE(PathText(backups.BackupOf(path).filename()).starts_with("第一章.osv."));
  EXPECT_TRUE(test::SameBytes(ReadFileBytes(backups.BackupOf(path)), save));

  file.WriteAt(layout::kHeroNameField.offset, Bytes{0xD5, 0xC5, 0xC8, 0xFD});
  file.Close();
  test::Put(save, layout::kHeroNameField.offset, Bytes{0xD5, 0xC5, 0xC8, 0xFD});
  EXPECT_TRUE(test::SameBytes(ReadFileBytes(path), save));
  // A refusal names the file in the player's script too.
  EXPECT_NE(FailureText([&] { file.Open(folder / PathFromUtf8("没有.osv")); }).find("没有.osv"),
            std::string::npos);
}

TEST_F(SaveFileTest, OnlyOneSaveIsOpenAtATime) {
  const Bytes first = SyntheticSave(8);
  const Bytes second = SyntheticSave(9);
  const fs::path firstPath = WriteSave(first, "first.osv");
  const fs::path secondPath = WriteSave(second, "second.osv");
  SaveFile a(openSave);
  SaveFile b(openSave);
  // Both handles share openSave, which is what makes b's attempt fail; a must come through it
  // still open and readable.
  a.Open(firstPath);
  EXPECT_NE(FailureText([&] { b.Open(secondPath); }), "");
  EXPECT_FALSE(b.IsOpen());
  ASSERT_TRUE(a.IsOpen());
  EXPECT_EQ(a.ReadAt(0, 8), Slice(first, 0, 8));

  a.Close();
  b.Open(secondPath);
  EXPECT_EQ(b.ReadAt(0, 8), Slice(second, 0, 8));

  // Reopening the open handle moves it to the other file.
  b.Open(firstPath);
  // No Close comes first: the refusal above concerns a file held by another handle, not the
  // handle's own.
  EXPECT_EQ(b.ReadAt(0, 8), Slice(first, 0, 8));
}

TEST_F(SaveFileTest, CloseAllFreesTheOpenSave) {
  const fs::path path = WriteSave(SyntheticSave(10));
  openSave.CloseAll();  // nothing open
  SaveFile a(openSave);
  a.Open(path);
  // Closes through the shared object, and the handle must notice: IsOpen turns false without a
  // call on `a` itself.
  openSave.CloseAll();
  EXPECT_FALSE(a.IsOpen());
  SaveFile b(openSave);
  b.Open(path);
  EXPECT_TRUE(b.IsOpen());
}

TEST_F(SaveFileTest, CloseIsHarmlessWhenNotOpen) {
  const fs::path path = WriteSave(SyntheticSave(11));
  SaveFile file(openSave);
  file.Close();
  file.Open(path);
  file.Close();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  {
    // Leaves the block without Close, so the destructor has to release the save, or the Open below
    // would be refused.
    SaveFile scoped(openSave);
    scoped.Open(path);
  }
  file.Open(path);  // the destroyed handle gave up its file
  EXPECT_TRUE(file.IsOpen());
}

}  // namespace
}  // namespace osv
