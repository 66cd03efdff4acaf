// How both windows save: before a save overwrites bytes that another program (the game, say)
// changed since the window read them, the player is asked.
#pragma once

#include "savefile/save_session.h"

namespace osv {

class Messages;

// Saves `plan`, asking with OK and Cancel where the file changed meanwhile (Asks when the player
// cancels), then tells what the opening put back from an interrupted earlier save, if it did.
SaveResult SaveAskingToOverwrite(Messages& messages, SaveSession& session, const SavePlan& plan);

}  // namespace osv
