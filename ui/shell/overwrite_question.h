// The question both windows ask before a save overwrites bytes that another program (the game,
// say) changed since the window read them.
#pragma once

#include <string>

namespace osv {

class Messages;

// Asks with OK and Cancel; true when the player chose to overwrite.
bool AskToOverwrite(Messages& messages, const std::string& fileName);

}  // namespace osv
