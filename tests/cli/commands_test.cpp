// osvtool's top level: the version, the help of every subcommand, and the words it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace osv::cli::test {
namespace {

// The tests run argument lists through Osvtool in this process and compare the status and the two
// output streams. No save is created: help and version text go to standard output with status 0, a
// refused command line goes to standard error with status 1. Two of the tests walk a table, and
// SCOPED_TRACE names the row that failed.
TEST(OsvtoolCommand, PrintsTheProjectVersion) {
  const RunResult result = Osvtool({"--version"});
  EXPECT_EQ(result.status, 0);
  // The macro has to expand to a string literal, because it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(result.out, "osvtool " OSV_PROJECT_VERSION "\n");
}

TEST(OsvtoolCommand, EverySubcommandHasHelpThatNamesItsOptions) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> mentions;
  } cases[] = {
      {{"--help"}, {"show", "set", "items", "apply", "--version", "退出状态"}},
      {{"-h"}, {"show", "set", "items", "apply"}},
      {{"show", "--help"}, {"--character", "--json"}},
      {{"set", "--help"},
       {"--name", "--money", "--party", "--character", "--level", "--exp", "--life-left",
        "--life-right", "--power", "--magic-power", "--defence", "--magic-defence", "--skill",
        "--speed", "--luck", "--magic", "--rune", "--armour", "--force"}},
      {{"items", "--help"}, {"--add", "--remove", "--force", "30", "10"}},
      {{"apply", "--help"}, {"show --json", "--force", "\"characters\"", "\"items\""}},
      // Help wins over everything else on the line, the save included.
      {{"set", "missing.osv", "--level", "99999", "--help"}, {"--level"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const RunResult result = Osvtool(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const auto& word : c.mentions) {
      // A substring search, so the layout and order of the help text may change freely as long as
      // the word stays.
      EXPECT_NE(result.out.find(word), std::string::npos) << word;
    }
  }
}

TEST(OsvtoolCommand, RefusesAMissingOrUnknownCommand) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "osvtool: 缺少命令 (见 osvtool --help)\n"},
      {{"edit", "a.osv"}, "osvtool: 未知命令 edit (见 osvtool --help)\n"},
      {{"--json"}, "osvtool: 未知命令 --json (见 osvtool --help)\n"},
      {{"set"}, "osvtool: set: 需要一个存档 (见 osvtool set --help)\n"},
      {{"apply", "a.osv"},
       "osvtool: apply: 需要一个存档和一个 JSON 文件 (见 osvtool apply --help)\n"},
  };
  for (const auto& c : cases) {
    // The first row has no arguments, so its trace is an empty line.
    SCOPED_TRACE(Joined(c.args));
    const RunResult result = Osvtool(c.args);
    EXPECT_EQ(result.status, 1);
    // The whole text must match, final newline included, so a second message after the first would
    // fail too.
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace osv::cli::test
