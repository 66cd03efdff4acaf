// Message boxes of both windows, in Chinese on every Windows language: a task dialog with the
// program's own 确定 and 取消 buttons, captioned with the application title, owned by the window
// that shows it.
#pragma once

#include <windows.h>

#include <functional>

#include "editor/outcome.h"

namespace osv {

// Shows the notice text with its icon; OK only.
void ShowNotice(HWND owner, const editor::Notice& notice);

// Asks the question with 确定 and 取消; true for 确定.
bool Ask(HWND owner, const editor::Question& question);

// Shows the outcome's notices, then asks its question and shows what `answer` gives for the
// reply, until an outcome asks nothing more (or there is no `answer`).
void ShowOutcome(HWND owner, editor::Outcome outcome,
                 const std::function<editor::Outcome(bool ok)>& answer);

}  // namespace osv
