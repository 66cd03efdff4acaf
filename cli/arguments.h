// Splits a subcommand's words into its positional words and the options it knows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace osv::cli {

enum class Arity {
  Flag,  // no value
  One,   // "--name VALUE" or "--name=VALUE"
  Many,  // every following word up to the next option, or one "=VALUE"
};

struct OptionRule {
  std::string_view name;  // without the leading "--"
  Arity arity;
};

struct Option {
  std::string name;
  std::string value;  // empty for a flag
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::vector<Option> options;  // in command-line order; a Many option gives one per value

  bool Has(std::string_view name) const;
};

// Throws InputError for an option not in `rules` or one that lacks its value. A word "--"
// makes every later word positional.
ParsedArgs ParseArgs(std::span<const std::string> words, std::span<const OptionRule> rules);

}  // namespace osv::cli
