// Reading an edit document for `apply`: the shape that `show --json` prints, any key left out
// meaning "leave as it is".
#pragma once

#include <string>

#include "cli/edits.h"

namespace osv::cli {

// The edits that `text`, the document called `name` in messages, asks for. Throws InputError
// for text that is not JSON or holds a key twice in one object, and naming the JSON pointer of
// the first key or value that does not fit the shape; values are converted later, by ApplyEdits.
EditRequest EditsFromJson(const std::string& name, const std::string& text);

}  // namespace osv::cli
