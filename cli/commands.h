// osvtool: the terminal companion of the windows. Each subcommand parses its words into a
// request (cli/arguments.h, cli/json_edits.h), reads or edits the save through the edit model
// (cli/edits.h) and prints through cli/report.h.
#pragma once

#include <span>
#include <string>

#include "cli/edits.h"
#include "cli/text_io.h"

namespace osv::cli {

// Runs osvtool on `args` (the words after the program name), reading an edits document given as
// "-" from `in` and printing to `out` and `err`, with
// the save state `run` of the program that runs it. Returns the exit status: 0 done, 1 bad
// input or a refused write, 2 a file that cannot be used or is not a save.
int RunOsvtool(std::span<const std::string> args, TextInput& in, TextOutput& out, TextOutput& err,
               SaveRun& run, const Hooks& hooks = {});

}  // namespace osv::cli
