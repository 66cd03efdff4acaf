/*
 * Runs the exchange with the player as a loop: an outcome's notices, then its question, then the
 * outcome that the answer gives. It ends at the first outcome without a question.
 */
#include "ui/shell/outcome_view.h"

#include <QString>
#include <utility>

#include "ui/shell/messages.h"

namespace osv {
namespace {

MessageIcon IconOf(editor::Icon icon) {
  switch (icon) {
    case editor::Icon::Warning: return MessageIcon::Warning;
    case editor::Icon::Critical: return MessageIcon::Critical;
    case editor::Icon::Information: break;
  }
  return MessageIcon::Information;
}

}  // namespace

void ShowOutcome(Messages& messages, editor::Outcome outcome,
                 const std::function<editor::Outcome(bool ok)>& answer) {
  for (;;) {
    for (const editor::Notice& notice : outcome.notices) {
      messages.Show(QString::fromStdString(notice.text), IconOf(notice.icon));
    }
    if (!outcome.question) return;
    // Refers into outcome, so it must not be used once the assignment below has replaced that.
    const editor::Question& question = *outcome.question;
    const bool ok =
        messages.Show(QString::fromStdString(question.text), IconOf(question.icon),
                      question.cancelIsDefault ? MessageButtons::OkCancelDefaultCancel
                                               : MessageButtons::OkCancel) == MessageAnswer::Ok;
    // Calling an empty function would throw, so without one the question is shown and its answer
    // dropped.
    if (!answer) return;
    outcome = answer(ok);
  }
}

}  // namespace osv
