// The osvtool program itself, run as a separate process: exit statuses, UTF-8 output, and one
// backup per run that a later run never overwrites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"

namespace osv::cli::test {
namespace {

class BinaryTest : public CliTest {
 protected:
  RunResult RunProgram(const std::vector<std::string>& args) { return RunBuiltOsvtool(dir(), args); }

  std::set<std::filesystem::path> Backups() const {
    std::set<std::filesystem::path> found;
    if (!std::filesystem::is_directory(BackupFolder())) return found;
    for (const auto& entry : std::filesystem::directory_iterator(BackupFolder())) {
      found.insert(entry.path());
    }
    return found;
  }
};

TEST_F(BinaryTest, EditsAndShowsASaveWithTheExitStatusOfEachOutcome) {
  Bytes before = RandomSave();
  Put(before, layout::kPartyBytes.offset, Bytes{0x00});
  const auto path = SavePath(before);

  const RunResult version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "osvtool " OSV_PROJECT_VERSION "\n");

  const RunResult set = RunProgram({"set", path, "--name", "张三", "--money", "1234",
                                    "--character", "主角", "--level", "99"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "已写入 test.osv: 主角名, 金钱, 角色 0 主角\n");
  Bytes expected = before;
  Put(expected, layout::kHeroNameField.offset, Bytes{0xD5, 0xC5, 0xC8, 0xFD});
  Put(expected, layout::kMoneyField.offset, Bytes{0xD2, 0x04, 0x00, 0x00});
  PutInRecord(expected, 0, 0, Bytes{99, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");

  const RunResult show = RunProgram({"show", path});
  EXPECT_EQ(show.status, 0);
  EXPECT_TRUE(show.out.starts_with("主角名: 张三\n金钱: 1234\n队伍 (0/6):\n")) << show.out;

  const RunResult bad = RunProgram({"set", path, "--character", "0", "--level", "40000"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "osvtool: --level 40000: 超出范围 (-32768..32767)\n");
  EXPECT_EQ(bad.out, "");

  const RunResult missing = RunProgram({"show", (dir() / "missing.osv").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.osv"), std::string::npos) << missing.err;
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

// On Windows the words reach the program through the wide command line, not the ANSI code page.
TEST_F(BinaryTest, ChineseFileNamesAndValuesPassThroughTheCommandLine) {
  Bytes save = RandomSave();
  const auto path = SavePath(save, "第一章.osv");
  const RunResult set = RunProgram({"set", path, "--name", "乔伊"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "已写入 第一章.osv: 主角名\n");
  Put(save, layout::kHeroNameField.offset, Bytes{0xC7, 0xC7, 0xD2, 0xC1});
  EXPECT_EQ(FirstDifference(save, OnDisk(path)), "");
  EXPECT_EQ(BackupCount(), 1u);

  const RunResult missing = RunProgram({"show", PathText(dir() / PathFromUtf8("第二章.osv"))});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("\"第二章.osv\""), std::string::npos) << missing.err;
}

#ifndef _WIN32
// A full device is a POSIX one.
TEST_F(BinaryTest, AReportThatCannotBeWrittenIsAFailure) {
  const auto path = SavePath(RandomSave());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", path, "--json"}, {"show", path}, {"--help"},
        {"set", path, "--money", "5"}}) {
    SCOPED_TRACE(Joined(args));
    std::string command = "'" OSVTOOL_PATH "'";
    for (const auto& arg : args) command += " '" + arg + "'";
    command += " >/dev/full 2>'" + (dir() / "stderr.txt").string() + "'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;
    EXPECT_EQ(FileText(dir() / "stderr.txt"), "osvtool: 无法写入标准输出\n");
  }
}
#endif

TEST_F(BinaryTest, EachRunBacksUpTheSaveAsItFoundItAndKeepsEarlierCopies) {
  const Bytes before = RandomSave();
  const auto path = SavePath(before);

  ASSERT_EQ(RunProgram({"set", path, "--money", "1"}).status, 0);
  const auto first = Backups();
  ASSERT_EQ(first.size(), 1u);
  const Bytes afterFirst = OnDisk(path);

  // A second run within the same second must not reuse the first copy's name.
  ASSERT_EQ(RunProgram({"set", path, "--money", "2"}).status, 0);
  const auto both = Backups();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_TRUE(both.contains(*first.begin()));
  EXPECT_EQ(FirstDifference(before, OnDisk(first.begin()->string())), "");
  for (const auto& backup : both) {
    if (backup != *first.begin()) {
      EXPECT_EQ(FirstDifference(afterFirst, OnDisk(backup.string())), "");
    }
  }
}

}  // namespace
}  // namespace osv::cli::test
