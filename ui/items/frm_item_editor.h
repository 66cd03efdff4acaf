// The item editor: the chosen save's two inventory lists, edited against the item catalogue.
// It opens the save when it is built and holds it open until it goes away; every way of closing
// it closes the file, and only the save label writes.
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>

#include "savefile/item_slots.h"
#include "savefile/save_session.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace osv {

class LabelButton;
class Messages;

class frmItemEditor : public QDialog {
  Q_OBJECT

 public:
  // Opens `savePath` and reads its inventory; throws Failure (nothing shown, file closed) when
  // the save cannot be opened or read. `run` is the program's save state.
  frmItemEditor(Messages& messages, SaveRun& run, const std::filesystem::path& savePath,
                QWidget* parent = nullptr);
  ~frmItemEditor() override;

  const Inventory& inventory() const { return inventory_; }

  QComboBox* Combo1;
  QListWidget* lstItemAll;
  QListWidget* lstItem;
  QListWidget* lstItemEx;
  LabelButton* lbSave;
  LabelButton* lbClose;
  std::array<QLabel*, 5> Image1{};

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Combo1_Click(int row);
  void lstItemAll_Click(int index);
  void RemoveEntry(QListWidget* list, int index);
  void lbSave_Click();
  void Image1_MouseDown(int index, Qt::MouseButton button, Qt::MouseButtons buttons);
  void ShowLists();

  Messages& messages_;
  SaveRun& run_;
  SaveSession session_;
  Inventory inventory_;
  bool SkipClick = false;
};

// Opens the item editor over `mainWindow`: refuses with "先打开存档文件" without a chosen save,
// and with the failure's description when the save cannot be read; otherwise hides the main
// window while the editor runs modally and shows it again afterwards, where it was.
void OpenItemEditor(Messages& messages, SaveRun& run, const std::filesystem::path& savePath,
                    QWidget& mainWindow);

}  // namespace osv
