#include "ui/shell/save_guard.h"

#include <QString>

#include "savefile/safety.h"
#include "savefile/save_file.h"
#include "ui/shell/messages.h"

namespace osv {

bool ReadyToOverwrite(Messages& messages, SaveFile& file, const SeenBytes& seen,
                      std::span<const layout::Region> regions) {
  if (seen.ChangedWithin(file, regions) &&
      messages.Show(QStringLiteral("存档文件\"%1\"在读取之后被其他程序(例如游戏)修改过。\r"
                                   "按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。")
                        .arg(QString::fromStdString(file.DisplayName())),
                    MessageIcon::Information, MessageButtons::OkCancel) != MessageAnswer::Ok) {
    return false;
  }
  ProcessBackups().EnsureBackup(file.path());
  return true;
}

}  // namespace osv
