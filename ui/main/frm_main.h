// The main editor window: a view over the editor's MainEditor, which holds its behaviour and
// state. It builds its controls from the window's layout, turns their events into the editor's
// commands, shows what each command gives back and renders the editor's state again. What stays
// here is the toolkit's part: the skin and outline, dragging, decoding drops, typing limits.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/main_editor.h"
#include "savefile/character_record.h"
#include "savefile/layout.h"
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"
#include "ui/shell/drop_down_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace osv {

class LabelButton;
class Messages;
class TypingLimit;

class frmMain : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLabel1Count = 28;  // indices 23 and 24 are unused
  // The sheet's boxes: words and attributes 0..10, magic rows left 11..14 and right 15..18,
  // the weapon level 19.
  static constexpr int kText1Count = kSheetBoxCount;
  static constexpr int kImgUrlCount = 10;
  static constexpr int kBannerCount = 5;  // imgURL(0) to imgURL(4)
  // Property of a banner that holds its web address.
  static constexpr char kTagProperty[] = "tag";

  // `run` is the program's save state, shared with the item editor.
  frmMain(Messages& messages, SaveRun& run, const std::filesystem::path& saveDir,
          QWidget* parent = nullptr);

  // Lists the folder `given` names (or the folder of the save file it names, and chooses that
  // file). A path that cannot be used is reported and changes nothing. Returns whether it could.
  bool ShowSaves(const std::filesystem::path& given);

  const editor::MainEditor& editor() const { return editor_; }
  // The shown save, or an empty path.
  const std::filesystem::path& shownSave() const { return editor_.shownSave(); }
  // The listed folder followed by a separator.
  std::filesystem::path saveDir() const { return editor_.state().folder / ""; }
  // Offset of the shown character's record; 0 while none is chosen.
  std::int32_t recordPos() const {
    return editor_.recordIndex() < 0 ? 0 : layout::RecordOffset(editor_.recordIndex());
  }
  // The rune slot that the picker edits.
  int runeSlot() const { return editor_.state().pickerSlot; }
  // The number a rune slot keeps beside its caption (decimal text; empty before any record).
  const std::string& runeStoredNumber(int slot) const;

  // The controls, by their names in the window's design.
  QLabel* lbMe;
  LabelButton* lbMini;
  LabelButton* lbClose;
  QComboBox* cbSavedFiles;
  QLineEdit* txtMyName;
  QLineEdit* txtMoney;
  LabelButton* lbSave;
  DropDownList* cbmyMan;
  std::array<QLineEdit*, kText1Count> Text1;
  std::array<QLabel*, kLabel1Count> Label1{};
  std::array<LabelButton*, CharacterRecord::kRuneSlots> lbWZ;
  QComboBox* cbWZ;
  std::array<DropDownList*, CharacterRecord::kArmourSlots> cbZB;
  QListWidget* lstCurMan = nullptr;
  std::array<LabelButton*, 3> lbManEditor;
  LabelButton* lbFocum;
  LabelButton* lbItemEditor;
  std::array<QLabel*, kImgUrlCount> imgURL{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Moves the window with the mouse until the button is released; tests replace it, since
  // no offscreen window can be moved.
  virtual void StartDrag();

 private:
  void BuildControls();
  void ConnectHandlers();
  void SetUpShell();
  // Shows what a command gave back, answering its questions, then renders the state.
  void Show(editor::Outcome outcome);
  void Render();
  void RenderParty();

  void imgURL_MouseDown(int index, Qt::MouseButton button, Qt::MouseButtons buttons);
  void lbMe_MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons);
  void lbClose_Click();
  void PressPartyLabel(int index);
  void ReleasePartyLabel(int index);

  Messages& messages_;
  SaveRun& run_;
  editor::MainEditor editor_;
  TypingLimit* moneyLimit_ = nullptr;
  bool rendering_ = false;  // the texts set while rendering are the editor's own
};

}  // namespace osv
