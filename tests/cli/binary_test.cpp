// The osvtool program itself, run as a separate process: exit statuses, UTF-8 output, the rules
// of its command line, and one backup per run that a later run never overwrites.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"

namespace osv::cli::test {
namespace {

class BinaryTest : public CliTest {
 protected:
  // Hands the words to the built program in a process of its own, so the tests see the real exit
  // status and the real output streams.
  RunResult RunProgram(const std::vector<std::string>& args) {
    return RunBuiltOsvtool(dir(), args);
  }

  // Returns paths rather than a count, so that a test can tell which copies a run added and which
  // were there before it.
  std::set<std::filesystem::path> Backups() const {
    std::set<std::filesystem::path> found;
    // Before the first backup the folder need not exist, and iterating over a missing directory
    // would throw. A missing folder therefore counts as no backups.
    if (!std::filesystem::is_directory(BackupFolder())) return found;
    for (const auto& entry : std::filesystem::directory_iterator(BackupFolder())) {
      found.insert(entry.path());
    }
    return found;
  }
};

// The steps share one save and build on each other: show must report what set wrote, and the two
// failing runs at the end must leave those bytes alone.
TEST_F(BinaryTest, EditsAndShowsASaveWithTheExitStatusOfEachOutcome) {
  Bytes before = RandomSave();
  // A zero in the first party byte ends the party at once. Random bytes could list members, and
  // the "0/6" expected from show below would not hold.
  Put(before, layout::kPartyBytes.offset, Bytes{0x00});
  const auto path = SavePath(before);

  const RunResult version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version macro is joined to its neighbours as a string literal, so the build must define it
  // with its quotes.
  EXPECT_EQ(version.out, "osvtool " OSV_PROJECT_VERSION "\n");

  const RunResult set = RunProgram({"set", path, "--name", "张三", "--money", "1234", "--character",
                                    "主角", "--level", "99"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "已写入 " + path + ": 主角名, 金钱, 角色 1 主角\n");
  Bytes expected = before;
  // The name is stored in GBK, two bytes for each Chinese character: D5 C5 for the first and C8 FD
  // for the second, which fill the four bytes.
  Put(expected, layout::kHeroNameField.offset, Bytes{0xD5, 0xC5, 0xC8, 0xFD});
  // 1234 is 0x04D2, stored low byte first in four bytes.
  Put(expected, layout::kMoneyField.offset, Bytes{0xD2, 0x04, 0x00, 0x00});
  // Character 1 is record 0, and its level is the first two bytes of the record, low byte first.
  PutInRecord(expected, 0, 0, Bytes{99, 0});
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");

  const RunResult show = RunProgram({"show", path});
  EXPECT_EQ(show.status, 0);
  EXPECT_TRUE(show.out.starts_with("主角名: 张三\n金钱: 1234\n队伍 (0/6):\n")) << show.out;

  const RunResult bad = RunProgram({"set", path, "--character", "1", "--level", "40000"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "osvtool: --level 40000: 超出范围 (-32768..32767)\n");
  EXPECT_EQ(bad.out, "");

  const RunResult missing = RunProgram({"show", (dir() / "missing.osv").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.osv"), std::string::npos) << missing.err;
  // Compared with the state after the successful set, not with the original bytes: the refused
  // level must not have reached the file.
  EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
}

// Each --character starts the edits of its own character; every option stands once for its
// target; numbers are whole; a word too many is named. A refused line writes nothing.
TEST_F(BinaryTest, CommandLinesFollowTheOptionRules) {
  // Records count from zero while --character counts from one, so "--character 3" is expected in
  // record(2, ...) and "--character 81" in record(80, ...).
  const auto record = [](int index, int within) { return layout::RecordOffset(index) + within; };
  const std::string seeSet = " (见 osvtool set --help)";
  // A row holds either an error or the expected writes; refused rows leave the writes at their
  // default. A magic value left/right becomes the single byte left*16+right, so "1=0/1" and
  // "2=0/2" give the bytes 1 and 2 at offsets 8 and 9. Repeats are judged by target, not by
  // spelling: "weapon=1" and "0=2" name the same rune.
  const struct {
    std::vector<std::string> args;  // FILE stands for the save
    std::string error;              // empty when the line is accepted
    std::vector<std::pair<std::int64_t, Bytes>> writes = {};
  } cases[] = {
      // Groups: each edits its own character, whatever stands between them.
      {{"set", "FILE", "--character", "3", "--level", "50", "--character", "4", "--luck", "9"},
       "",
       {{record(2, 0), {50, 0}}, {record(3, 18), {9}}}},
      {{"set", "FILE", "--character", "乔伊", "--luck", "1", "--money", "7", "--character", "81",
        "--luck", "2", "--rune", "weapon=3"},
       "",
       {{record(79, 18), {1}},
        {layout::kMoneyField.offset, {7, 0, 0, 0}},
        {record(80, 18), {2}},
        {record(80, 20), {3}}}},
      {{"set", "FILE", "--character", "1", "--magic", "1=0/1", "--magic", "2=0/2", "--rune",
        "weapon=1", "--rune", "head=2"},
       "",
       {{record(0, 8), {1, 2}}, {record(0, 20), {1, 2}}}},
      {{"set", "FILE", "--character", "3", "--level", "50", "--character", "3", "--luck", "9"},
       "--character 3: 与前面的 --character 3 是同一个角色"},
      {{"set", "FILE", "--character", "1", "--luck", "1", "--character", "主角", "--luck", "2"},
       "--character 主角: 与前面的 --character 1 是同一个角色"},
      {{"set", "FILE", "--character", "3", "--character", "4", "--luck", "9"},
       "--character 3: 后面没有要修改的字段"},
      {{"set", "FILE", "--money", "1", "--character", "4"}, "--character 4: 后面没有要修改的字段"},
      {{"set", "FILE", "--luck", "9", "--character", "4"},
       "--luck: 须写在指定角色的 --character 之后"},
      // Repeated options.
      {{"set", "FILE", "--money", "5", "--money", "6"}, "--money 6: 与前面的 --money 5 重复"},
      {{"set", "FILE", "--money", "5", "--money=5"}, "--money 5: 与前面的 --money 5 重复"},
      {{"set", "FILE", "--name", "A", "--character", "1", "--luck", "1", "--name", "B"},
       "--name B: 与前面的 --name A 重复"},
      {{"set", "FILE", "--party", "1", "--party", ""}, R"(--party "": 与前面的 --party 1 重复)"},
      {{"set", "FILE", "--force", "--money", "1", "--force"}, "--force: 与前面的 --force 重复"},
      {{"set", "FILE", "--character", "3", "--level", "1", "--luck", "1", "--level", "2"},
       "--level 2: 与前面的 --level 1 重复"},
      {{"set", "FILE", "--character", "3", "--magic", "1=1/1", "--magic", "1=2/2"},
       "--magic 1=2/2: 与前面的 --magic 1=1/1 重复"},
      {{"set", "FILE", "--character", "3", "--rune", "weapon=1", "--rune", "0=2"},
       "--rune 0=2: 与前面的 --rune weapon=1 重复"},
      {{"set", "FILE", "--character", "3", "--armour", "2=1", "--armour", "shield=1"},
       "--armour shield=1: 与前面的 --armour 2=1 重复"},
      {{"show", "FILE", "--character", "3", "--character", "4"},
       "--character 4: 与前面的 --character 3 重复"},
      {{"items", "FILE", "--force", "--add", "[0901]", "--force"},
       "--force: 与前面的 --force 重复"},
      // Numbers are whole: decimal with an optional sign, or &H hexadecimal.
      {{"set", "FILE", "--money", "abc"}, "--money abc: 不是整数"},
      {{"set", "FILE", "--money", ""}, R"(--money "": 不是整数)"},
      {{"set", "FILE", "--money", "2.5"}, "--money 2.5: 不是整数"},
      {{"set", "FILE", "--money", "1e10"}, "--money 1e10: 不是整数"},
      {{"set", "FILE", "--money", "12abc"}, "--money 12abc: 不是整数"},
      {{"set", "FILE", "--money", " 7"}, "--money  7: 不是整数"},
      {{"set", "FILE", "--money", "7 "}, "--money 7 : 不是整数"},
      {{"set", "FILE", "--money", "-&H10"}, "--money -&H10: 不是整数"},
      {{"set", "FILE", "--character", "7", "--level", "2.5"}, "--level 2.5: 不是整数"},
      {{"set", "FILE", "--character", "7", "--exp", "abc"}, "--exp abc: 不是整数"},
      {{"set", "FILE", "--character", "7", "--life-left", "32767.5"},
       "--life-left 32767.5: 不是整数"},
      {{"set", "FILE", "--character", "7", "--life-right", "1e400"},
       "--life-right 1e400: 不是整数"},
      {{"set", "FILE", "--character", "7", "--magic-power", "255.4"},
       "--magic-power 255.4: 不是整数"},
      {{"set", "FILE", "--character", "7", "--defence", "-0.4"}, "--defence -0.4: 不是整数"},
      {{"set", "FILE", "--character", "7", "--speed", "1e2"}, "--speed 1e2: 不是整数"},
      {{"set", "FILE", "--character", "7", "--luck", ""}, R"(--luck "": 不是整数)"},
      {{"set", "FILE", "--character", "7", "--magic", "3=0.5/0"}, "--magic 3=0.5/0: 不是整数"},
      {{"set", "FILE", "--character", "7", "--magic", "1=/1"}, "--magic 1=/1: 不是整数"},
      {{"set", "FILE", "--character", "7", "--rune", "head=x"}, "--rune head=x: 不是整数"},
      {{"set", "FILE", "--character", "7", "--rune", "head="}, "--rune head=: 不是整数"},
      {{"set", "FILE", "--character", "7", "--armour", "body=1.0"}, "--armour body=1.0: 不是整数"},
      {{"set", "FILE", "--character", "1.0", "--luck", "1"}, "--character 1.0: 没有这个角色"},
      {{"set", "FILE", "--party", "1,x"}, "--party x: 不是整数"},
      {{"set", "FILE", "--party", "1,,2"}, "--party 1,,2: 第 2 项为空"},
      {{"set", "FILE", "--party", ",1"}, "--party ,1: 第 1 项为空"},
      {{"set", "FILE", "--party", "1,"}, "--party 1,: 第 2 项为空"},
      // Words that are neither the file nor an option.
      {{"set", "FILE", "extra", "--money", "5"}, "set: 多余的参数 \"extra\"" + seeSet},
      {{"set", "FILE", "--money", "5", "6"}, "set: 多余的参数 \"6\"" + seeSet},
      {{"set", "FILE", "--money", "5", "--", "--money"}, "set: 多余的参数 \"--money\"" + seeSet},
      {{"apply", "FILE", "FILE", "extra"}, "apply: 多余的参数 \"extra\" (见 osvtool apply --help)"},
  };
  Bytes before = RandomSave();
  // Records 2 and 6 are characters 3 and 7, which many of the rows edit. The seven bytes from
  // offset 20 hold their runes and armour, set here to small listed numbers where random bytes
  // could lie beyond the lists.
  for (int index : {2, 6}) PutInRecord(before, index, 20, Bytes{1, 2, 3, 4, 5, 6, 7});
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // Writes the save afresh for each row, so the edits of an accepted row do not carry over into
    // the next one.
    const auto path = SavePath(before);
    std::vector<std::string> args = c.args;
    // Replaces whole words only, and all of them, so the apply row gets the path twice. The old
    // value is spelled as a std::string because std::replace needs both values to be of one type.
    std::replace(args.begin(), args.end(), std::string("FILE"), path);
    // Accepted rows leave their copies in the folder, so a refused row is checked against the set
    // found just before its run and not against an empty folder.
    const auto backups = Backups();
    const RunResult result = RunProgram(args);
    Bytes expected = before;
    if (c.error.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      for (const auto& [offset, bytes] : c.writes) Put(expected, offset, bytes);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "osvtool: " + c.error + "\n");
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(Backups(), backups);
    }
    // Serves both outcomes: for a refused row, expected is still the untouched save.
    EXPECT_EQ(FirstDifference(expected, OnDisk(path)), "");
  }
}

#ifndef _WIN32
// Watched by strace: a run that changes nothing opens the save for reading only, never for
// writing; a run that changes a value does open it for writing, so the watch sees such opens.
TEST_F(BinaryTest, ARunThatChangesNothingNeverOpensTheSaveForWriting) {
  // The shell returns a non-zero status when strace is absent or cannot run, and the test is then
  // skipped instead of failed. GTEST_SKIP returns from the function it stands in, so it has to
  // stay in the test body.
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  Bytes before = RandomSave();
  // The set row below gives these same numbers, 12345 and level 0 for character 3 (record 2), so
  // that run has nothing to change. 12345 is 0x3039, low byte first.
  Put(before, layout::kMoneyField.offset, Bytes{0x39, 0x30, 0x00, 0x00});  // 12345
  PutInRecord(before, 2, 0, Bytes{0, 0});                                  // level 0
  Put(before, layout::kNormalItemSlots.offset, Bytes{0x00, 0x00});         // room for an item
  const auto path = SavePath(before);
  const auto edits = dir() / "shown.json";
  // Saves the document that the apply row feeds back. The assertion is fatal because that row
  // would mean nothing without it.
  ASSERT_EQ(std::system(("'" OSVTOOL_PATH "' show '" + path + "' --json >'" + edits.string() + "'")
                            .c_str()),
            0);
  // The items row adds an entry and removes it again, which ends at the bytes it began with. The
  // set row with 12346 is the counter-check and has to stay last, since it changes the save the
  // other rows rely on.
  const struct {
    std::vector<std::string> args;
    bool writes;
  } cases[] = {
      {{"show", path}, false},
      {{"show", path, "--json"}, false},
      {{"apply", path, edits.string()}, false},
      {{"set", path, "--money", "12345", "--character", "3", "--level", "&H0"}, false},
      {{"items", path, "--add", "[0901]", "--remove", "[0901]"}, false},
      {{"set", path, "--money", "12346"}, true},
  };
  const auto trace = dir() / "trace.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // The trace goes to a file of its own through -o, which keeps it out of the program's error
    // output, and strace starts that file anew on each run. With -f, opens made by child processes
    // are recorded too.
    const RunResult result =
        RunBuiltOsvtool(dir(), c.args,
                        UnderStrace("-f -qq -e trace=open,openat -o '" + trace.string() + "'"));
    ASSERT_EQ(result.status, 0) << result.err;
    bool opened = false;
    bool forWriting = false;
    std::istringstream lines(FileText(trace));
    for (std::string line; std::getline(lines, line);) {
      // The quotes are part of the search, so a longer path that merely begins or ends like the
      // save's does not match, and opens of other files are passed over.
      if (line.find("\"" + path + "\"") == std::string::npos) continue;
      opened = true;
      // Gathers over all opens of the save: a single one with write access is enough, whatever the
      // others asked for.
      forWriting |=
          line.find("O_RDWR") != std::string::npos || line.find("O_WRONLY") != std::string::npos;
    }
    // Without a recorded open, forWriting would be false for want of evidence, and the rows that
    // expect no writing would pass unproved.
    EXPECT_TRUE(opened) << FileText(trace);
    EXPECT_EQ(forWriting, c.writes) << FileText(trace);
  }
}

// A script hands show's document to apply through a pipe, named "-" or as /dev/stdin: the save
// stays as it was, its modification time too, and no backup is made.
TEST_F(BinaryTest, ShowJsonPipedIntoApplyLeavesTheSaveAsItWas) {
  const Bytes before = RandomSave();
  const auto path = SavePath(before);
  // An hour back, as the file system keeps it (some keep coarser times than they are given).
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  // A rewrite would stamp the present time, so a gap of an hour shows it even where the file
  // system keeps coarse times.
  std::filesystem::last_write_time(path, anHourAgo);
  const auto earlier = std::filesystem::last_write_time(path);
  for (const std::string document : {"-", "/dev/stdin"}) {
    SCOPED_TRACE(document);
    const auto out = dir() / "stdout.txt";
    const std::string program = "'" OSVTOOL_PATH "'";
    const std::string command = program + " show '" + path + "' --json | " + program + " apply '" +
                                path + "' " + document + " >'" + out.string() + "'";
    // A pipeline's status is that of its last command, so the zero speaks for apply alone. Whether
    // show delivered a complete document is seen from the message checked next.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(FileText(out), path + ": 给出的数值与存档相同, 没有写入\n");
    EXPECT_EQ(FirstDifference(before, OnDisk(path)), "");
    EXPECT_EQ(std::filesystem::last_write_time(path), earlier);
    EXPECT_TRUE(Backups().empty());
  }
}

#endif

// On Windows the words reach the program through the wide command line, not the ANSI code page.
TEST_F(BinaryTest, ChineseFileNamesAndValuesPassThroughTheCommandLine) {
  Bytes save = RandomSave();
  const auto path = SavePath(save, "第一章.osv");
  const RunResult set = RunProgram({"set", path, "--name", "乔伊"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "已写入 " + path + ": 主角名\n");
  // The same name in GBK: C7 C7 for the first character and D2 C1 for the second.
  Put(save, layout::kHeroNameField.offset, Bytes{0xC7, 0xC7, 0xD2, 0xC1});
  EXPECT_EQ(FirstDifference(save, OnDisk(path)), "");
  EXPECT_EQ(BackupCount(), 1u);

  // The literal is UTF-8, so it passes through PathFromUtf8 to become a path and through PathText
  // to become text again; the same text then serves as argument and as the name expected in the
  // error.
  const std::string other = PathText(dir() / PathFromUtf8("第二章.osv"));
  const RunResult missing = RunProgram({"show", other});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("\"" + other + "\""), std::string::npos) << missing.err;
}

#ifndef _WIN32
// "--" ends the options, so that a file whose name begins with dashes can be named.
TEST_F(BinaryTest, AFileNamedLikeAnOptionIsNamedBehindTheEndOfTheOptions) {
  Bytes save = RandomSave();
  const auto path = SavePath(save, "--money.osv");
  // The program runs inside the folder so that the file can be given by its bare name. A full path
  // would begin with a slash and would not look like an option.
  const std::string inFolder = "cd '" + dir().string() + "' &&";
  const RunResult set =
      RunBuiltOsvtool(dir(), {"set", "--money", "7", "--", "--money.osv"}, inFolder);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "已写入 --money.osv: 金钱\n");
  Put(save, layout::kMoneyField.offset, Bytes{7, 0, 0, 0});
  EXPECT_EQ(FirstDifference(save, OnDisk(path)), "");

  // The same word without "--" before it is read as an option and refused, although a file of that
  // name exists in the folder.
  const RunResult asOption =
      RunBuiltOsvtool(dir(), {"set", "--money.osv", "--money", "8"}, inFolder);
  EXPECT_EQ(asOption.status, 1);
  EXPECT_NE(asOption.err.find("未知选项 --money.osv"), std::string::npos) << asOption.err;
  EXPECT_EQ(FirstDifference(save, OnDisk(path)), "");
}
#endif

#ifndef _WIN32
// The program and `args` as words of a POSIX shell's command line, for redirections of its own.
std::string ShellCommand(const std::vector<std::string>& args) {
  std::string command = "'" OSVTOOL_PATH "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  return command;
}

// A full device is a POSIX one.
TEST_F(BinaryTest, AReportThatCannotBeWrittenIsAFailure) {
  const auto path = SavePath(RandomSave());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show", path, "--json"},
                                               {"show", path},
                                               {"--help"},
                                               {"set", path, "--money", "5"}}) {
    SCOPED_TRACE(Joined(args));
    std::string command = ShellCommand(args);
    // Writes to /dev/full fail as on a device without space. Errors go to an ordinary file, so the
    // message about the failed output can still be read.
    command += " >/dev/full 2>'" + (dir() / "stderr.txt").string() + "'";
    const int raw = std::system(command.c_str());
    // On POSIX, std::system returns a wait status and not the exit code. WIFEXITED comes first so
    // that an end by signal is not taken for status 2.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;
    EXPECT_EQ(FileText(dir() / "stderr.txt"), "osvtool: 无法写入标准输出\n");
  }
}

// Output and errors sent to one place, as a terminal shows them: the message about the save
// that cannot be read stands between the documents of the saves before and after it.
TEST_F(BinaryTest, AnErrorArrivesBetweenTheSavesShownAroundIt) {
  const auto first = SavePath(RandomSave(), "first.osv");
  const auto last = SavePath(RandomSave(100, 1), "last.osv");
  const auto missing = PathText(dir() / "missing.osv");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", first, missing, last},
        {"show", "--json", first, missing, last}}) {
    SCOPED_TRACE(Joined(args));
    std::string command = ShellCommand(args);
    // The order matters: 2>&1 copies the place standard output has at that moment. Put before the
    // redirection to the file, it would send the errors elsewhere and the order of the two streams
    // would be lost.
    command += " >'" + (dir() / "both.txt").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    // One unreadable save gives the whole run status 2, yet the save after it must still be shown.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;
    const std::string both = FileText(dir() / "both.txt");
    const std::size_t error = both.find("osvtool: ");
    ASSERT_NE(error, std::string::npos) << both;
    // rfind looks backwards from the error and find looks forwards, so the first save must be
    // named before the message and the last one after it. The equality below adds that the last
    // save is not named any earlier.
    EXPECT_NE(both.rfind(first, error), std::string::npos) << both;
    EXPECT_NE(both.find(last, error), std::string::npos) << both;
    EXPECT_EQ(both.find(last), both.find(last, error)) << both;
    EXPECT_NE(both.find(missing, error), std::string::npos) << both;
  }
}
#endif

TEST_F(BinaryTest, EachRunBacksUpTheSaveAsItFoundItAndKeepsEarlierCopies) {
  const Bytes before = RandomSave();
  const auto path = SavePath(before);

  ASSERT_EQ(RunProgram({"set", path, "--money", "1"}).status, 0);
  const auto first = Backups();
  ASSERT_EQ(first.size(), 1u);
  // Kept because the second run must back up this state, with money 1, and not the original save.
  const Bytes afterFirst = OnDisk(path);

  // A second run within the same second must not reuse the first copy's name.
  ASSERT_EQ(RunProgram({"set", path, "--money", "2"}).status, 0);
  const auto both = Backups();
  ASSERT_EQ(both.size(), 2u);
  // The first copy must survive under its own name and with its own bytes; a check of the count
  // alone would miss one that was overwritten.
  EXPECT_TRUE(both.contains(*first.begin()));
  EXPECT_EQ(FirstDifference(before, OnDisk(first.begin()->string())), "");
  for (const auto& backup : both) {
    // The set orders by path, which need not be the order of creation, so the second copy is found
    // as the one that is not the first.
    if (backup != *first.begin()) {
      EXPECT_EQ(FirstDifference(afterFirst, OnDisk(backup.string())), "");
    }
  }
}

}  // namespace
}  // namespace osv::cli::test
