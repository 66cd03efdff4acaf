// The last step before either window overwrites part of a save.
#pragma once

#include <functional>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class Messages;
class SaveFile;
class SeenBytes;

// Tells the player what opening `file` did about an interrupted earlier save, if anything.
void ShowRecoveryNotice(Messages& messages, const SaveFile& file);

// Writes `regions` of the open save through `writes` behind the core's write guards (lock, same
// file, backup, journal). When another program (the game, say) changed the regions since `seen`
// was taken, asks first (false: the player declined, nothing written). Throws Failure.
bool WriteGuarded(Messages& messages, SaveFile& file, const SeenBytes& seen,
                  std::vector<layout::Region> regions, const std::function<void()>& writes);

}  // namespace osv
