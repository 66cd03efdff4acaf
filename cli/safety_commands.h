// osvtool's commands around a save's safety net: comparing two saves, listing a save's backups
// with what each would change, and restoring one behind the write guards of every save.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/edits.h"
#include "cli/text_io.h"

namespace osv::cli {

extern const std::string_view kDiffHelp;
extern const std::string_view kBackupsHelp;
extern const std::string_view kRestoreHelp;

// Exit status as cmp's: 0 the same, 1 different, 2 a file that cannot be read or is no save
// (also for words it cannot use). Prints its own errors to `err`.
int Diff(std::span<const std::string> words, TextOutput& out, TextOutput& err);
int Backups(std::span<const std::string> words, SaveRun& run, TextOutput& out, TextOutput& err);
int Restore(std::span<const std::string> words, SaveRun& run, TextOutput& out, TextOutput& err,
            const Hooks& hooks);

}  // namespace osv::cli
