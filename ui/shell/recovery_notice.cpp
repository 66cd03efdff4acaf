/*
 * Fetches the session's recovery notice and shows it in a message box, unless it is empty.
 */
#include "ui/shell/recovery_notice.h"

#include <QString>

#include "savefile/save_session.h"
#include "ui/shell/messages.h"

namespace osv {

void ShowRecoveryNotice(Messages& messages, SaveSession& session) {
  const std::string notice = session.TakeRecoveryNotice();
  if (!notice.empty()) messages.Show(QString::fromStdString(notice), MessageIcon::Information);
}

}  // namespace osv
