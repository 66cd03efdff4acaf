// osvtool as a separate process, stopped by the system in the middle of a save: killed or failing
// at each of its writes (strace's fault injection), several at once on one save, on a full disk
// and on a file system without fallocate. After the next opening a save is always either as it
// was or wholly edited, and every run that says it wrote is in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli_test_support.h"
#include "savefile/layout.h"

namespace osv::cli::test {
namespace {

namespace fs = std::filesystem;

// A run that gets past every write of a save without being stopped ends the loop over K.
constexpr int kMostWrites = 60;

std::string WhyNoInjection() {
  if (::geteuid() != 0) return "fault injection with strace needs root here";
  if (std::system("strace -V >/dev/null 2>&1") != 0) return "strace is not installed";
  return "";
}

// strace stopping the K-th pwrite64 of the program (and of nothing else) with `how`.
std::string Inject(const std::string& how) {
  return UnderStrace("-f -o /dev/null -e trace=pwrite64 -e inject=pwrite64:" + how);
}

class InterruptedSaveTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (const std::string why = WhyNoInjection(); !why.empty()) GTEST_SKIP() << why;
    original_ = RandomSave();
    // Six normal items and two special ones, so that every list write has entries to place.
    for (int i = 0; i < 6; ++i) {
      Put(original_, layout::kNormalItemSlots.offset + 2 * i, Bytes{0x01, 0x09});
    }
    Put(original_, layout::kNormalItemSlots.offset + 12, Bytes{0x00, 0x00});
    Put(original_, layout::kSpecialItemSlots.offset, Bytes{0x18, 0x19, 0x00});
    // A backup to restore: another save of the same length.
    WriteFileBytes(dir() / "wanted.osv", RandomSave());
    const std::string json = R"({"money": 77, "party": [4, 5], "items": {"normal": ["[0902]"]}})";
    WriteFileBytes(dir() / "edits.json", Bytes(json.begin(), json.end()));
  }

  std::string Save() const { return (dir() / "test.osv").string(); }
  fs::path Journal() const { return dir() / "backup" / "test.osv.journal"; }

  // The commands of the tables, each with the bytes it leaves when it runs undisturbed.
  std::vector<std::pair<std::vector<std::string>, Bytes>> Commands() {
    std::vector<std::vector<std::string>> commands{
        {"items", Save(), "--add", "[0904]", "--remove", "[0901]"},
        {"set", Save(), "--name", "张三", "--money", "1234", "--party", "1,2,3", "--character", "1",
         "--level", "99"},
        {"apply", Save(), (dir() / "edits.json").string()},
        {"restore", Save(), (dir() / "wanted.osv").string()}};
    std::vector<std::pair<std::vector<std::string>, Bytes>> withResults;
    for (auto& command : commands) {
      Restore();
      const RunResult run = RunBuiltOsvtool(dir(), command);
      EXPECT_EQ(run.status, 0) << run.err;
      withResults.emplace_back(command, OnDisk(Save()));
      EXPECT_NE(withResults.back().second, original_) << Joined(command);
    }
    return withResults;
  }

  void Restore() {
    fs::remove_all(dir() / "backup");
    WriteFileBytes(Save(), original_);
  }

  // Every backup is a whole copy of the save as it was.
  void ExpectWholeBackups() {
    if (!fs::is_directory(dir() / "backup")) return;
    for (const auto& entry : fs::directory_iterator(dir() / "backup")) {
      if (entry.path().extension() != ".bak") continue;
      EXPECT_EQ(FirstDifference(original_, OnDisk(entry.path().string())), "") << entry.path();
    }
  }

  Bytes original_;
};

TEST_F(InterruptedSaveTest, AKilledSaveIsTheOldSaveOrTheWholeEditAfterTheNextOpening) {
  for (const auto& [command, edited] : Commands()) {
    int recovered = 0;
    int k = 1;
    for (; k <= kMostWrites; ++k) {
      SCOPED_TRACE(Joined(command) + ", killed at write " + std::to_string(k));
      Restore();
      const RunResult killed =
          RunBuiltOsvtool(dir(), command, Inject("signal=SIGKILL:when=" + std::to_string(k)));
      const bool journalLeft = fs::exists(Journal());
      ExpectWholeBackups();
      // The next opening, by any command.
      const RunResult next = RunBuiltOsvtool(dir(), {"show", Save()});
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(journalLeft, next.err.find("已把它恢复为那次保存之前的内容") != std::string::npos)
          << next.err;
      recovered += journalLeft;
      const Bytes now = OnDisk(Save());
      if (killed.status == 0) {
        EXPECT_EQ(FirstDifference(edited, now), "");
        break;
      }
      EXPECT_EQ(killed.status, 137) << killed.err;
      EXPECT_EQ(killed.out, "");
      EXPECT_EQ(FirstDifference(original_, now), "");
      EXPECT_FALSE(fs::exists(Journal()));
    }
    EXPECT_LT(k, kMostWrites) << "never got past the writes";
    // Kills during the writes of the save itself were among them, not only before (a restore
    // writes the save in one piece).
    EXPECT_GE(recovered, command[0] == "restore" ? 1 : 3) << Joined(command);
    std::printf("%s: killed at writes 1 to %d, %d of them put back from the journal\n",
                Joined(command).c_str(), k - 1, recovered);
  }
}

TEST_F(InterruptedSaveTest, AFailingWriteLeavesTheOldSaveAndSaysSo) {
  for (const auto& [command, edited] : Commands()) {
    // The K-th write fails alone (the roll-back's own writes work), or it and all after it.
    for (const std::string repeat : {"", "+"}) {
      int k = 1;
      for (; k <= kMostWrites; ++k) {
        SCOPED_TRACE(Joined(command) + ", I/O error at write " + std::to_string(k) + repeat);
        Restore();
        const RunResult failed =
            RunBuiltOsvtool(dir(), command, Inject("error=EIO:when=" + std::to_string(k) + repeat));
        ExpectWholeBackups();
        if (failed.status == 0) {
          EXPECT_EQ(FirstDifference(edited, OnDisk(Save())), "");
          break;
        }
        EXPECT_EQ(failed.status, 2);
        EXPECT_EQ(failed.out, "");
        EXPECT_NE(failed.err.find("磁盘读写错误"), std::string::npos) << failed.err;
        const bool partly = failed.err.find("可能只写入了一部分") != std::string::npos;
        if (partly) {
          // Told where the backup and the journal are, and the journal is there.
          EXPECT_NE(failed.err.find("backup/test.osv.journal"), std::string::npos) << failed.err;
          EXPECT_NE(failed.err.find(".bak"), std::string::npos) << failed.err;
          EXPECT_TRUE(fs::exists(Journal()));
        } else {
          EXPECT_NE(failed.err.find("存档没有被修改"), std::string::npos) << failed.err;
          EXPECT_EQ(FirstDifference(original_, OnDisk(Save())), "");
          EXPECT_FALSE(fs::exists(Journal()));
        }
        // Only a roll-back that itself fails leaves the save to the next opening.
        if (repeat.empty()) {
          EXPECT_FALSE(partly) << failed.err;
        }
        RunBuiltOsvtool(dir(), {"show", Save()});
        EXPECT_EQ(FirstDifference(original_, OnDisk(Save())), "");
      }
      EXPECT_LT(k, kMostWrites);
    }
  }
}

TEST_F(InterruptedSaveTest, ConcurrentWritersLoseNothingTheySayTheyWrote) {
  // Twenty runs at once, each adding an item of its own; slowed writes make them overlap. Writes
  // of 3 ms let every run finish within the writers' wait; writes of 30 ms make the later runs
  // give up waiting, and those must leave nothing behind.
  constexpr int kRuns = 20;
  constexpr int kWriteDelays[] = {3000, 3000, 3000, 30000};  // microseconds, one round each
  const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (unsigned n = 0x02; all.size() < kRuns; ++n) {
      char key[16];
      std::snprintf(key, sizeof key, "[09%02X]", n);
      all.push_back(key);
    }
    return all;
  }();
  for (int round = 0; round < std::ssize(kWriteDelays); ++round) {
    const std::string delay = std::to_string(kWriteDelays[round]);
    SCOPED_TRACE("round " + std::to_string(round) + ", writes slowed by " + delay + " us");
    Restore();
    std::string script;
    for (int i = 0; i < kRuns; ++i) {
      const std::string out = (dir() / ("out" + std::to_string(i))).string();
      script += '(';
      script += Inject("delay_enter=" + delay) + " '" OSVTOOL_PATH "' items '" + Save() +
                "' --add '" + keys[static_cast<std::size_t>(i)] + "' >'" + out +
                "' 2>&1; echo $? >>'" + out + "') & ";
    }
    script += "wait";
    ASSERT_EQ(std::system(script.c_str()), 0);

    const RunResult shown = RunBuiltOsvtool(dir(), {"show", Save(), "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    int wrote = 0;
    for (int i = 0; i < kRuns; ++i) {
      const std::string out = FileText(dir() / ("out" + std::to_string(i)));
      const std::string& key = keys[static_cast<std::size_t>(i)];
      const bool inFile = shown.out.find("\"" + key + "\"") != std::string::npos;
      if (out.starts_with("已写入 " + Save() + ": 物品\n0\n")) {
        ++wrote;
        EXPECT_TRUE(inFile) << key << " was said to be written";
      } else {
        // A refusal names why, and the item it refused is not in the file.
        EXPECT_TRUE(out.find("已被其他程序修改") != std::string::npos ||
                    out.find("另一个程序正在保存") != std::string::npos)
            << out;
        EXPECT_FALSE(inFile) << key;
      }
    }
    EXPECT_GE(wrote, 1);
    RecordProperty("round" + std::to_string(round),
                   std::to_string(wrote) + " of " + std::to_string(kRuns) + " wrote");
    std::printf("round %d (%s us a write): %d of %d runs wrote, %d refused\n", round, delay.c_str(),
                wrote, kRuns, kRuns - wrote);
    // Nothing else in the file changed.
    Bytes expected = OnDisk(Save());
    Put(expected, layout::kNormalItemSlots.offset,
        std::span(original_).subspan(static_cast<std::size_t>(layout::kNormalItemSlots.offset),
                                     70));
    EXPECT_EQ(FirstDifference(original_, expected), "");
  }
}

TEST_F(InterruptedSaveTest, AFileCutDuringTheSaveIsRefusedAndNotExtended) {
  constexpr int kCutTo = 6000;  // behind the item lists, before the name
  const std::string out = (dir() / "run.txt").string();
  // Each write waits 0.1 s, so the cut lands among them.
  const std::string script = "(" + Inject("delay_enter=100000") + " '" OSVTOOL_PATH "' items '" +
                             Save() + "' --add '[0904]' >'" + out + "' 2>&1; echo $? >>'" + out +
                             "') & sleep 0.35; truncate -s " + std::to_string(kCutTo) + " '" +
                             Save() + "'; wait";
  Restore();
  ASSERT_EQ(std::system(script.c_str()), 0);
  const std::string run = FileText(out);
  EXPECT_TRUE(run.ends_with("\n2\n")) << run;
  EXPECT_EQ(run.find("已写入"), std::string::npos) << run;
  EXPECT_NE(run.find("截短"), std::string::npos) << run;
  EXPECT_EQ(fs::file_size(Save()), static_cast<std::uintmax_t>(kCutTo));
}

TEST_F(InterruptedSaveTest, AWriteOfAnotherProgramDuringTheFlushesIsSeenBeforeTheFirstWrite) {
  const std::string out = (dir() / "run.txt").string();
  // Every flush waits 0.3 s; another program (no lock taken) writes the money during the first,
  // after osvtool compared the bytes it read.
  const std::string script =
      "(" + UnderStrace("-f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=300000") +
      " '" OSVTOOL_PATH "' set '" + Save() + "' --money 5 >'" + out + "' 2>&1; echo $? >>'" + out +
      "') & sleep 0.15; printf '\\011\\011\\011\\011' | dd of='" + Save() +
      "' bs=1 seek=" + std::to_string(layout::kMoneyField.offset) +
      " conv=notrunc status=none; wait";
  Restore();
  ASSERT_EQ(std::system(script.c_str()), 0);
  const std::string run = FileText(out);
  EXPECT_EQ(run.find("已写入"), std::string::npos) << run;
  EXPECT_NE(run.find("读取之后存档已被其他程序修改"), std::string::npos) << run;
  Bytes expected = original_;
  Put(expected, layout::kMoneyField.offset, Bytes{9, 9, 9, 9});
  EXPECT_EQ(FirstDifference(expected, OnDisk(Save())), "");
  EXPECT_FALSE(fs::exists(dir() / "backup" / "test.osv.journal"));
}

// A loop disk, a USB disk or a volume after a power cut often comes back under another device
// number; the journal knows its save by content, so the cut save is still put back.
TEST_F(InterruptedSaveTest, AJournalIsReplayedWhenItsDiskComesBackUnderAnotherDeviceNumber) {
  const std::string image = (dir() / "disk.img").string();
  const std::string spacer = (dir() / "spacer.img").string();
  const fs::path disk = dir() / "disk";
  fs::create_directories(disk);
  const std::string mount = "mount -o loop '" + image + "' '" + disk.string() + "'";
  if (std::system(("truncate -s 4M '" + image + "' && mkfs.ext4 -q '" + image + "' && " + mount +
                   " 2>/dev/null")
                      .c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a loop disk here";
  }
  // Whatever holds a loop device at the end lets it go.
  struct Detach {
    std::string disk, spacer;
    ~Detach() {
      std::system(("umount '" + disk + "' 2>/dev/null; losetup -j '" + spacer +
                   "' -O NAME -n | xargs -r losetup -d")
                      .c_str());
    }
  } detach{disk.string(), spacer};
  const fs::path save = disk / "test.osv";
  WriteFileBytes(save, original_);
  struct stat before {};
  ASSERT_EQ(::stat(save.c_str(), &before), 0);

  // The backup and the journal are the first two writes; the name is the third, the money the
  // fourth.
  RunBuiltOsvtool(dir(), {"set", save.string(), "--name", "AB", "--money", "1234"},
                  Inject("signal=SIGKILL:when=4"));
  ASSERT_TRUE(fs::exists(disk / "backup" / "test.osv.journal"));
  // Its loop device taken by another file in between: the disk comes back on another one (the
  // device itself, not the first free one, which a parallel test may have just freed).
  ASSERT_EQ(std::system(("device=$(findmnt -n -o SOURCE '" + disk.string() + "') && umount '" +
                         disk.string() + "' && truncate -s 1M '" + spacer +
                         "' && { losetup \"$device\" '" + spacer + "' 2>/dev/null || losetup -f '" +
                         spacer + "'; } && " + mount)
                            .c_str()),
            0);
  struct stat after {};
  ASSERT_EQ(::stat(save.c_str(), &after), 0);
  ASSERT_NE(before.st_dev, after.st_dev);
  EXPECT_NE(FirstDifference(original_, OnDisk(save.string())), "") << "the kill left no half edit";

  const RunResult next = RunBuiltOsvtool(dir(), {"show", save.string()});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("已把它恢复为那次保存之前的内容"), std::string::npos) << next.err;
  EXPECT_EQ(FirstDifference(original_, OnDisk(save.string())), "");
}

// A small file system of its own under the test's folder, mounted for the test and taken away
// again. "" once made, else why it cannot be.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, const std::string& kind) : mount_(folder / "disk") {
    fs::create_directories(mount_);
    std::string command;
    if (kind == "tmpfs") {
      command = "mount -t tmpfs -o size=64k tmpfs '" + mount_.string() + "'";
    } else {
      const std::string image = (folder / "disk.img").string();
      command = "truncate -s 512k '" + image + "' && mkfs.ext2 -q -b 1024 '" + image +
                "' && mount -o loop '" + image + "' '" + mount_.string() + "'";
    }
    if (std::system((command + " 2>/dev/null").c_str()) != 0) {
      why_ = "cannot mount " + kind + " here";
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_ && std::system(("umount '" + mount_.string() + "'").c_str()) != 0) {
      ADD_FAILURE() << "cannot unmount " << mount_;
    }
  }
  const std::string& why() const { return why_; }
  const fs::path& folder() const { return mount_; }
  // Takes every free block (dd stops when none is left); Free gives them back.
  bool Fill() const {
    return std::system(("dd if=/dev/zero of='" + (mount_ / "filler").string() +
                        "' bs=1k 2>/dev/null; sync")
                           .c_str()) == 0;
  }
  void Free() const { fs::remove(mount_ / "filler"); }

 private:
  fs::path mount_;
  std::string why_;
  bool mounted_ = false;
};

TEST_F(InterruptedSaveTest, AFullDiskStopsTheSaveBeforeItsFirstByte) {
  // ext2 has no fallocate; the save there is sparse where the record goes, so that writing the
  // record needs new blocks. The backup folder lies on a disk with room, so that only the save's
  // own space is missing; the refusal comes before the backup and the journal are made.
  for (const std::string kind : {"tmpfs", "ext2"}) {
    SCOPED_TRACE(kind);
    const SmallDisk disk(dir(), kind);
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    const fs::path save = disk.folder() / "test.osv";
    constexpr std::size_t kHole = 4096;
    {
      std::ofstream out(save, std::ios::binary);
      out.seekp(kHole);
      out.write(reinterpret_cast<const char*>(original_.data() + kHole),
                static_cast<std::streamsize>(original_.size() - kHole));
    }
    Bytes before = original_;
    std::fill(before.begin(), before.begin() + kHole, 0);
    ASSERT_EQ(OnDisk(save.string()), before);
    // Bound, not linked: a backup folder that is a link is refused.
    fs::create_directory(dir() / "elsewhere");
    fs::create_directory(disk.folder() / "backup");
    const std::string backup = (disk.folder() / "backup").string();
    ASSERT_EQ(std::system(("mount --bind '" + (dir() / "elsewhere").string() + "' '" + backup + "'")
                              .c_str()),
              0);
    struct Unbind {
      std::string folder;
      ~Unbind() { std::system(("umount '" + folder + "'").c_str()); }
    } unbind{backup};

    ASSERT_TRUE(disk.Fill());
    const std::vector<std::string> edit{"set", save.string(), "--character", "1", "--level", "5"};
    const RunResult full = RunBuiltOsvtool(dir(), edit);
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("磁盘空间不足"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("存档没有被修改"), std::string::npos) << full.err;
    EXPECT_EQ(FirstDifference(before, OnDisk(save.string())), "");
    EXPECT_TRUE(fs::is_empty(dir() / "elsewhere")) << "a refused save left a backup or journal";

    disk.Free();
    const RunResult room = RunBuiltOsvtool(dir(), edit);
    EXPECT_EQ(room.status, 0) << room.err;
    EXPECT_EQ(OnDisk(save.string())[layout::RecordOffset(0)], 5);
    fs::remove_all(dir() / "elsewhere");
  }
}

}  // namespace
}  // namespace osv::cli::test
