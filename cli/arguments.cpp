/*
 * Walks a subcommand's words once from left to right and sorts them into positional words and
 * options checked against the caller's rules. ParseArgs lends its position to TakeValues, which
 * moves it over the values it takes, so a value is not looked at again as a word of its own. The
 * first problem met ends the walk with an InputError.
 */
#include "cli/arguments.h"

#include <algorithm>

#include "cli/errors.h"

namespace osv::cli {
namespace {

// A bare "--" is too short to count, and so are "-" and "-5" for want of two dashes.
bool IsOptionWord(std::string_view word) { return word.size() > 2 && word.starts_with("--"); }

// The values of the option word at `i` that stand in the following words; `i` ends on the last.
void TakeValues(std::span<const std::string> words, std::size_t& i, const OptionRule& rule,
                std::vector<Option>& options) {
  const std::string name(rule.name);
  switch (rule.arity) {
    case Arity::Flag: options.push_back({name, {}, true}); break;
    case Arity::One:
      // A value may begin with "-" (a negative number) but not with "--", which is taken
      // for a forgotten value followed by the next option.
      if (i + 1 >= words.size() || IsOptionWord(words[i + 1])) {
        throw InputError("--" + name + ": 缺少数值");
      }
      options.push_back({name, words[++i]});
      break;
    case Arity::Many: {
      const std::size_t first = i + 1;
      // "--" needs its own test because IsOptionWord rejects it; it is left for ParseArgs, which
      // ends the options there.
      while (i + 1 < words.size() && !IsOptionWord(words[i + 1]) && words[i + 1] != "--") {
        options.push_back({name, words[++i]});
      }
      if (i + 1 == first) throw InputError("--" + name + ": 缺少数值");
      break;
    }
  }
}

}  // namespace

std::string Option::Shown() const {
  if (flag) return "--" + name;
  return "--" + name + " " + (value.empty() ? "\"\"" : value);
}

bool ParsedArgs::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const Option& option) { return option.name == name; });
}

ParsedArgs ParseArgs(std::span<const std::string> words, std::span<const OptionRule> rules) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      parsed.positional.insert(parsed.positional.end(), words.begin() + static_cast<long>(i) + 1,
                               words.end());
      break;
    }
    if (!IsOptionWord(word)) {
      parsed.positional.push_back(word);
      continue;
    }
    const std::size_t equals = word.find('=');
    // In "--money=5" the "=" is at 7, so the name is the 5 characters from 2; without "=", npos
    // takes the rest.
    const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [&](const OptionRule& s) { return s.name == name; });
    if (rule == rules.end()) throw InputError("未知选项 --" + name);
    const auto earlier = std::find_if(parsed.options.begin(), parsed.options.end(),
                                      [&](const Option& o) { return o.name == name; });
    const bool repeated = earlier != parsed.options.end() && rule->repeat == Repeat::Once;
    // Copied now because adding options below may move the vector's elements and leave `earlier`
    // dangling. The refusal waits until the values are taken, so that it can show both uses.
    const Option first = repeated ? *earlier : Option{};
    if (equals != std::string::npos) {
      if (rule->arity == Arity::Flag) throw InputError("--" + name + " 不带数值");
      parsed.options.push_back({name, word.substr(equals + 1)});
    } else {
      TakeValues(words, i, *rule, parsed.options);
    }
    if (repeated) {
      throw InputError(parsed.options.back().Shown() + ": 与前面的 " + first.Shown() + " 重复");
    }
  }
  return parsed;
}

}  // namespace osv::cli
