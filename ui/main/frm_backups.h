// The backups of the shown save, newest first, each with what restoring it would change; the
// chosen one's changes in full below. 恢复 restores it after asking, 打开备份文件夹 shows the
// folder, 关闭 closes. A view over the editor's ListBackups and Restorer.
#pragma once

#include <filesystem>

#include "editor/safety_net.h"
#include "ui/main/skinned_dialog.h"

namespace osv {

class Messages;

class FrmBackups : public SkinnedDialog {
  Q_OBJECT

 public:
  FrmBackups(Messages& messages, SaveRun& run, std::filesystem::path save, QWidget* parent);

  // The backups listed, and what could not be read (for its opener to show: with no backup to
  // list, a message alone says so).
  const editor::BackupList& list() const { return list_; }

  QListWidget* lstBackups;
  QPlainTextEdit* txtChanges;
  LabelButton* lbRestore;
  LabelButton* lbOpenFolder;
  LabelButton* lbClose;

 signals:
  // The save now holds a backup's bytes.
  void restored();

 private:
  void Fill();
  void ShowChanges(int row);
  void RestoreChosen();

  Messages& messages_;
  SaveRun& run_;
  std::filesystem::path save_;
  editor::BackupList list_;
};

}  // namespace osv
