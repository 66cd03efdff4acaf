/*
 * Compares the regions about to be written with what the window saw, asks the player if they
 * differ, and only then lets the guard run the writes.
 */
#include "ui/shell/save_guard.h"

#include <QString>

#include "savefile/guarded_save.h"
#include "savefile/safety.h"
#include "savefile/save_file.h"
#include "ui/shell/messages.h"

namespace osv {

void ShowRecoveryNotice(Messages& messages, const SaveFile& file) {
  if (file.recoveryNotice().empty()) return;
  messages.Show(QString::fromStdString(file.recoveryNotice()), MessageIcon::Information);
}

bool WriteGuarded(Messages& messages, SaveFile& file, const SeenBytes& seen,
                  std::vector<layout::Region> regions, const std::function<void()>& writes) {
  // Built before the comparison and alive until the return, so the check, the question and the
  // write fall within one guard's life.
  GuardedSave guard(file, regions);
  // Unchanged regions end the condition here, and no question is shown.
  if (seen.ChangedWithin(file, regions) &&
      messages.Show(QStringLiteral("存档文件\"%1\"在读取之后被其他程序(例如游戏)修改过。\r"
                                   "按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。")
                        .arg(QString::fromStdString(file.DisplayName())),
                    MessageIcon::Information, MessageButtons::OkCancel) != MessageAnswer::Ok) {
    return false;
  }
  guard.Write(ProcessBackups(), writes);
  return true;
}

}  // namespace osv
