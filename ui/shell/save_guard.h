// The last step before either window overwrites part of a save.
#pragma once

#include <span>

#include "savefile/layout.h"

namespace osv {

class Messages;
class SaveFile;
class SeenBytes;

// Clears the way for overwriting `regions` of the open save: when another program (the game,
// say) changed them since `seen` was taken, asks first (false: the player declined); then makes
// the run's backup, throwing Failure when it cannot. Nothing is written either way.
bool ReadyToOverwrite(Messages& messages, SaveFile& file, const SeenBytes& seen,
                      std::span<const layout::Region> regions);

}  // namespace osv
