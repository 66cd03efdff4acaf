/*
 * Turns the editor's notices and questions into Windows task dialogs. ShowNotice and Ask both go
 * through Box, with one button or two, and ShowOutcome strings them together, because each reply
 * can produce another outcome.
 */
#include "win32/message_box.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "editor/texts.h"
#include "win32/app_settings.h"
#include "win32/wide_text.h"

namespace osv {
namespace {

PCWSTR IconOf(editor::Icon icon) {
  switch (icon) {
    case editor::Icon::Warning: return TD_WARNING_ICON;
    case editor::Icon::Critical: return TD_ERROR_ICON;
    case editor::Icon::Information: break;
  }
  return TD_INFORMATION_ICON;
}

// True when the player answered 确定.
bool Box(HWND owner, const std::string& text, editor::Icon icon, bool question,
         bool cancelIsDefault) {
  // The configuration holds pointers to these strings, so they are named locals that last until
  // the dialog has closed.
  const std::wstring title = Wide(settings::kAppTitle);
  const std::wstring content = Wide(text);
  const std::wstring ok = Wide(text::kOk);
  const std::wstring cancel = Wide(text::kCancel);
  const TASKDIALOG_BUTTON choices[] = {{IDOK, ok.c_str()}, {IDCANCEL, cancel.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  // Escape answers 取消 also where only 确定 is shown.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = IconOf(icon);
  config.pszContent = content.c_str();
  config.pButtons = choices;
  config.cButtons = question ? 2 : 1;
  config.nDefaultButton = question && cancelIsDefault ? IDCANCEL : IDOK;
  // Starting from cancel and returning false on failure means that a question whose dialog cannot
  // be shown counts as refused.
  int pressed = IDCANCEL;
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return false;
  return pressed == IDOK;
}

}  // namespace

void ShowNotice(HWND owner, const editor::Notice& notice) {
  Box(owner, notice.text, notice.icon, false, false);
}

bool Ask(HWND owner, const editor::Question& question) {
  return Box(owner, question.text, question.icon, true, question.cancelIsDefault);
}

void ShowOutcome(HWND owner, editor::Outcome outcome,
                 const std::function<editor::Outcome(bool ok)>& answer) {
  for (;;) {
    // Notices come before the question of the same outcome, and this holds again for the outcome
    // that an answer brings.
    for (const editor::Notice& notice : outcome.notices) ShowNotice(owner, notice);
    if (!outcome.question) return;
    const bool ok = Ask(owner, *outcome.question);
    // An empty std::function throws when called, so without an answer the reply is dropped here.
    if (!answer) return;
    outcome = answer(ok);
  }
}

}  // namespace osv
