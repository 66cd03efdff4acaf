// The item editor window: a view over the editor's ItemEditor, which holds the save open from
// its opening to its close and decides what each event does. The window builds its controls
// from its layout, turns clicks and keys into the editor's commands and renders its lists.
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <memory>

#include "editor/item_editor.h"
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
  // A window over the opened `editor`; it closes the editor's save when it is done.
  frmItemEditor(Messages& messages, std::unique_ptr<editor::ItemEditor> editor,
                QWidget* parent = nullptr);
  ~frmItemEditor() override;

  const Inventory& inventory() const { return editor_->inventory(); }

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
  void lbSave_Click();
  void Image1_MouseDown(int index, Qt::MouseButton button, Qt::MouseButtons buttons);
  void Render();

  Messages& messages_;
  std::unique_ptr<editor::ItemEditor> editor_;
};

// Opens the item editor on `savePath` over `mainWindow`: refuses without a chosen save, and with
// the failure's description when the save cannot be read; otherwise hides the main window while
// the editor runs modally and shows it again afterwards, where it was.
void OpenItemEditor(Messages& messages, SaveRun& run, const std::filesystem::path& savePath,
                    QWidget& mainWindow);

}  // namespace osv
