#include "ui/shell/overwrite_question.h"

#include <QString>

#include "editor/texts.h"
#include "ui/shell/messages.h"
#include "ui/shell/recovery_notice.h"

namespace osv {

SaveResult SaveAskingToOverwrite(Messages& messages, SaveSession& session, const SavePlan& plan) {
  SaveResult result = session.Save(plan);
  // Each yes overwrites only what the question showed; a file that changed again asks again.
  while (result.outcome == SaveResult::Outcome::Asks &&
         messages.Show(QString::fromStdString(text::OverwriteQuestion(session.DisplayName())),
                       MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Ok) {
    result = session.Save(plan, Overwrite::IfStill(*result.token));
  }
  ShowRecoveryNotice(messages, session);
  return result;
}

}  // namespace osv
