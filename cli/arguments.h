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

enum class Repeat {
  Once,  // a second time is refused
  Any,   // the command decides what a repeat means
};

struct OptionRule {
  std::string_view name;  // without the leading "--"
  Arity arity;
  Repeat repeat = Repeat::Once;
};

struct Option {
  std::string name;
  std::string value;  // empty for a flag
  bool flag = false;

  // "--name value" (or "--name" for a flag), for messages.
  std::string Shown() const;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::vector<Option> options;  // in command-line order; a Many option gives one per value

  bool Has(std::string_view name) const;
};

// Throws InputError for an option not in `rules`, one that lacks its value, and a second use of
// an option whose rule says Once. A word "--" makes every later word positional.
ParsedArgs ParseArgs(std::span<const std::string> words, std::span<const OptionRule> rules);

}  // namespace osv::cli
