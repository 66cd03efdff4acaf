// Splitting a subcommand's words: value forms, repeated and many-valued options, and the
// words that are refused before anything is opened.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "cli_test_support.h"

namespace osv::cli {
namespace {

// One rule for each behaviour the cases need: a single value, several values, no value, and a
// single value whose option may return. The rules for level and json name no repeat mode, and the
// refusals below show that these two may stand only once.
constexpr std::array<OptionRule, 4> kSpecs{{{"level", Arity::One},
                                            {"add", Arity::Many, Repeat::Any},
                                            {"json", Arity::Flag},
                                            {"rune", Arity::One, Repeat::Any}}};

// Positional words come first in brackets, then the options in order, so a whole parse compares as
// one string. A flag has an empty value and shows as "json=".
std::string Flattened(const ParsedArgs& args) {
  std::string text;
  for (const auto& word : args.positional) text += "[" + word + "]";
  for (const auto& option : args.options) text += " " + option.name + "=" + option.value;
  return text;
}

// With "--add a b --json c", add gathers a and b until the next option, and c stays positional
// because a flag takes no value. The joined form "--add=a" takes just that one value, so a
// following b is positional.
TEST(ParseArgs, TakesEachValueFormInOrder) {
  const struct {
    std::vector<std::string> words;
    const char* parsed;
  } cases[] = {
      {{"file", "--level", "5"}, "[file] level=5"},
      {{"--level=5", "file"}, "[file] level=5"},
      {{"file", "--level", "-5"}, "[file] level=-5"},  // a negative number is a value
      {{"file", "--level", ""}, "[file] level="},
      {{"file", "--level=a=b"}, "[file] level=a=b"},
      {{"file", "--rune", "1", "--rune=2"}, "[file] rune=1 rune=2"},
      {{"file", "--add", "a", "b", "--json", "c"}, "[file][c] add=a add=b json="},
      {{"file", "--add", "a", "--add", "a"}, "[file] add=a add=a"},
      {{"file", "--add=a", "b"}, "[file][b] add=a"},
      {{"--", "--json", "-"}, "[--json][-]"},
      {{"file", "-"}, "[file][-]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Joined(c.words));
    EXPECT_EQ(Flattened(ParseArgs(c.words, kSpecs)), c.parsed);
  }
}

TEST(ParseArgs, RefusesUnknownOptionsMissingValuesAndRepeats) {
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"file", "--lvl", "5"}, "未知选项 --lvl"},
      {{"file", "--lvl=5"}, "未知选项 --lvl"},
      {{"file", "--level"}, "--level: 缺少数值"},
      {{"file", "--level", "--json"}, "--level: 缺少数值"},
      {{"file", "--add"}, "--add: 缺少数值"},
      {{"file", "--add", "--json"}, "--add: 缺少数值"},
      {{"file", "--json=1"}, "--json 不带数值"},
      // An option that may stand once names both uses, whatever form each takes.
      {{"file", "--level", "1", "--level", "2"}, "--level 2: 与前面的 --level 1 重复"},
      {{"file", "--level=1", "--add", "x", "--level", "1"}, "--level 1: 与前面的 --level 1 重复"},
      {{"--json", "file", "--json"}, "--json: 与前面的 --json 重复"},
      {{"file", "--level", "", "--level="}, R"(--level "": 与前面的 --level "" 重复)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Joined(c.words));
    // The non-fatal failure lets the remaining cases run when one is wrongly accepted. Only
    // InputError is caught, so an exception of another type fails the test.
    try {
      ParseArgs(c.words, kSpecs);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace osv::cli
