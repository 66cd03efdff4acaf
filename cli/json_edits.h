// Reading an edit document for `apply`: the shape that `show --json` prints, any key left out
// meaning "leave as it is".
#pragma once

#include <nlohmann/json.hpp>

#include "cli/edits.h"

namespace osv::cli {

// The edits `document` asks for. Throws InputError naming the JSON pointer of the first key or
// value that does not fit the shape; values themselves are converted later, by ApplyEdits.
EditRequest EditsFromJson(const nlohmann::json& document);

}  // namespace osv::cli
