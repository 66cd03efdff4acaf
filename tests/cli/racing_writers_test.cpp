// osvtool against a second writer at the same time, timed by strace's delays: a run that finds
// another run saving waits for it and then reads what it wrote; a save replaced by another
// program while it is being written is not reported as written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "cli_test_support.h"
#include "savefile/layout.h"
#include "testsupport/under_strace.h"

namespace osv::cli::test {
namespace {

namespace fs = std::filesystem;

class RacingWritersTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "fault injection with strace needs root here";
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    original_ = RandomSave();
    // One normal item and no special one: few writes to slow down.
    const auto lists = layout::kSpecialItemSlots.end() - layout::kNormalItemSlots.offset;
    Put(original_, layout::kNormalItemSlots.offset, Bytes(static_cast<std::size_t>(lists), 0));
    Put(original_, layout::kNormalItemSlots.offset, Bytes{0x01, 0x09});
    save_ = SavePath(original_);
  }

  // A shell line that runs osvtool with `args` behind `strace`, its output and status in `out`.
  std::string InBackground(const std::string& strace, const std::string& args,
                           const fs::path& out) const {
    return "(" + osv::test::UnderStrace("-f -o /dev/null -e trace=pwrite64 -e inject=pwrite64:") +
           strace + " '" + OSVTOOL_PATH "' " + args + " >'" + out.string() + "' 2>&1; echo $? >>'" +
           out.string() + "') & ";
  }

  Bytes original_;
  std::string save_;
};

TEST_F(RacingWritersTest, ARunThatFindsAnotherSavingWaitsAndThenWritesOverItsResult) {
  // The first run's writes take 0.2 s each (six or so), so that the second starts while the
  // first holds the writers' lock; both edit the item list.
  const fs::path first = dir() / "first.txt";
  const fs::path second = dir() / "second.txt";
  const std::string script =
      InBackground("delay_enter=200000", "items '" + save_ + "' --add '[0902]'", first) +
      "sleep 0.3; " +
      InBackground("delay_enter=1", "items '" + save_ + "' --add '[0903]'", second) + "wait";
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(FileText(first), "已写入 " + save_ + ": 物品\n0\n");
  EXPECT_EQ(FileText(second), "已写入 " + save_ + ": 物品\n0\n");
  const RunResult shown = RunBuiltOsvtool(dir(), {"show", save_, "--json"});
  EXPECT_NE(shown.out.find("\"[0902]\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"[0903]\""), std::string::npos) << shown.out;
}

TEST_F(RacingWritersTest, ASaveReplacedDuringItsWritesIsNotReportedAsWritten) {
  // The third write (after the backup's and the journal's) is the save's first; it returns
  // 1 s late, and meanwhile the game keeps the old file under another name and puts its new one
  // under the save's: the old file is still linked, so each write alone cannot tell.
  const Bytes game = RandomSave(100, 1);
  WriteFileBytes(dir() / "game.osv", game);
  const fs::path kept = dir() / "kept.osv";
  const fs::path out = dir() / "run.txt";
  const std::string script =
      InBackground("delay_exit=1000000:when=3", "set '" + save_ + "' --money 4321 --name AB", out) +
      "sleep 0.5; ln '" + save_ + "' '" + kept.string() + "'; mv '" +
      (dir() / "game.osv").string() + "' '" + save_ + "'; wait";
  ASSERT_EQ(std::system(script.c_str()), 0);
  const std::string run = FileText(out);
  EXPECT_TRUE(run.ends_with("\n2\n")) << run;
  EXPECT_EQ(run.find("已写入"), std::string::npos) << run;
  EXPECT_NE(run.find("文件在打开后被删除或替换了"), std::string::npos) << run;
  EXPECT_EQ(FirstDifference(game, OnDisk(save_)), "");
  // What reached the old file was put back.
  EXPECT_EQ(FirstDifference(original_, ReadFileBytes(kept)), "");
}

}  // namespace
}  // namespace osv::cli::test
