#include "ui/shell/overwrite_question.h"

#include <QString>

#include "ui/shell/messages.h"
#include "ui/shell/recovery_notice.h"

namespace osv {

SaveResult SaveAskingToOverwrite(Messages& messages, SaveSession& session, const SavePlan& plan) {
  const SaveResult result = session.Save(plan, [&messages](const std::string& fileName) {
    return messages.Show(QStringLiteral("存档文件\"%1\"在读取之后被其他程序(例如游戏)修改过。\r"
                                        "按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。")
                             .arg(QString::fromStdString(fileName)),
                         MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Ok;
  });
  ShowRecoveryNotice(messages, session);
  return result;
}

}  // namespace osv
