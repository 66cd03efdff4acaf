// What the opening of a save does about the journal an interrupted save left beside it.
#pragma once

#include <optional>

#include "savefile/save_messages.h"

namespace osv {

class SaveFile;

// Where the journal of an interrupted save lies beside the open `file`, puts the old bytes back
// (under the writers' lock) where the journal fits the file, and removes it; a journal that does
// not fit is set aside, anything else under its name left alone. Returns what was found and
// done, or nothing when there was nothing to do.
std::optional<messages::Recovery> RecoverInterruptedSave(SaveFile& file);

}  // namespace osv
