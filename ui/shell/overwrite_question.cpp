/*
 * Gives the session a callback that puts the overwrite question in a message box, and returns the
 * save's result unchanged.
 */
#include "ui/shell/overwrite_question.h"

#include <QString>

#include "editor/texts.h"
#include "ui/shell/messages.h"
#include "ui/shell/recovery_notice.h"

namespace osv {

SaveResult SaveAskingToOverwrite(Messages& messages, SaveSession& session, const SavePlan& plan) {
  const SaveResult result = session.Save(plan, [&messages](const std::string& fileName) {
    return messages.Show(QString::fromStdString(text::OverwriteQuestion(fileName)),
                         MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Ok;
  });
  // Fetched after Save, so that a notice which the save itself gave rise to is shown too.
  ShowRecoveryNotice(messages, session);
  return result;
}

}  // namespace osv
