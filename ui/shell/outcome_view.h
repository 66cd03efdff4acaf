// How both Qt windows show what an editor command gives back: its notices in message boxes, then
// its question, whose answer goes back to the editor, until nothing more is asked.
#pragma once

#include <functional>

#include "editor/outcome.h"

namespace osv {

class Messages;

// Shows `outcome`; each answer to a question is handed to `answer`, and what that gives is shown
// in turn.
void ShowOutcome(Messages& messages, editor::Outcome outcome,
                 const std::function<editor::Outcome(bool ok)>& answer = {});

}  // namespace osv
