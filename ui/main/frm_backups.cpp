/*
 * Lists a save's backups, shows what restoring the selected one would change, and restores it on
 * request. Fill reads the backups into list_, and the rows of lstBackups are indices into that
 * list, so the two are replaced together. Selecting a row leads to ShowChanges; the button and a
 * double click both lead to RestoreChosen, which announces a successful restore and then fills the
 * window again.
 */
#include "ui/main/frm_backups.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>

#include "editor/texts.h"
#include "savefile/backup_folder.h"
#include "savefile/save_file.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"
#include "ui/shell/messages.h"
#include "ui/shell/outcome_view.h"
#include "ui/shell/window_shell.h"

namespace osv {
namespace {

QString Text(std::string_view utf8) { return ToQString(utf8); }

constexpr int kRowsShown = 12;

}  // namespace

// The base class is initialised before the members, so the heading reads `save` before save_ moves
// its contents away.
FrmBackups::FrmBackups(Messages& messages, SaveRun& run, std::filesystem::path save,
                       QWidget* parent)
    : SkinnedDialog(Text(text::kBackupsTitle), Text(text::BackupsHeading(FileDisplayName(save))),
                    parent),
      messages_(messages),
      run_(run),
      save_(std::move(save)) {
  setObjectName(QStringLiteral("frmBackups"));
  lstBackups = AddList();
  txtChanges = AddText();
  lbRestore = AddButton(Text(text::kRestore));
  lbOpenFolder = AddButton(Text(text::kOpenBackupFolder));
  lbClose = AddButton(Text(text::kShut));
  connect(lstBackups, &QListWidget::currentRowChanged, this, &FrmBackups::ShowChanges);
  connect(lstBackups, &QListWidget::itemDoubleClicked, this, [this] { RestoreChosen(); });
  connect(lbRestore, &LabelButton::clicked, this, &FrmBackups::RestoreChosen);
  connect(lbOpenFolder, &LabelButton::clicked, this, [this] { OpenFolder(BackupFolderOf(save_)); });
  connect(lbClose, &LabelButton::clicked, this, &QDialog::accept);
  Fill();
}

void FrmBackups::Fill() {
  // Replaced before the widget is cleared, because clearing can send currentRowChanged, and
  // ShowChanges then reads list_.
  list_ = editor::ListBackups(run_, save_);
  lstBackups->clear();
  for (const editor::BackupLine& line : list_.backups) {
    lstBackups->addItem(Text(line.time) + QStringLiteral("   ") + Text(line.summary));
  }
  // The longest comparison sets the width of the text box below, so that choosing one never
  // makes the window jump.
  QString widest;
  int most = 0;
  for (const editor::BackupLine& line : list_.backups) {
    for (const std::string& change : line.lines) {
      if (QString shown = Text(change); shown.size() > widest.size()) widest = shown;
    }
    most = std::max(most, static_cast<int>(line.lines.size()));
  }
  // Put in just to be measured by FitToContents; ShowChanges replaces it below.
  txtChanges->setPlainText(widest);
  FitToContents(*lstBackups, kRowsShown);
  // The box has room for at least 3 lines: a longest comparison of 1 line gives 3, one of 8 gives
  // 8.
  FitToContents(*txtChanges, std::max(most, 3));
  const int width = std::max(lstBackups->width(), txtChanges->width());
  lstBackups->setFixedWidth(width);
  txtChanges->setFixedWidth(width);
  lstBackups->setCurrentRow(list_.backups.empty() ? -1 : 0);
  // With no backups the row stays -1 and no signal is sent, so this call is what removes the
  // measuring text and disables the restore button.
  ShowChanges(lstBackups->currentRow());
  adjustSize();
}

void FrmBackups::ShowChanges(int row) {
  const bool chosen = row >= 0 && row < static_cast<int>(list_.backups.size());
  QString text;
  if (chosen) {
    for (const std::string& change : list_.backups[static_cast<std::size_t>(row)].lines) {
      text += Text(change) + QLatin1Char('\n');
    }
  }
  txtChanges->setPlainText(text.trimmed());
  lbRestore->setEnabled(chosen && list_.backups[static_cast<std::size_t>(row)].restorable);
}

void FrmBackups::RestoreChosen() {
  const int row = lstBackups->currentRow();
  if (row < 0 || row >= static_cast<int>(list_.backups.size())) return;
  // Lives to the end of this method because the question's answer goes back to the same object,
  // and restored() is read from it afterwards.
  editor::Restorer restorer(run_);
  ShowOutcome(messages_, restorer.Restore(save_, list_.backups[static_cast<std::size_t>(row)]),
              [&](bool ok) { return restorer.Answer(ok); });
  if (!restorer.restored()) return;
  emit restored();
  // The comparisons were made against the save's former bytes, so the list is read again; this
  // also selects the first row.
  Fill();
  ShowOutcome(messages_, list_.outcome);
}

}  // namespace osv
