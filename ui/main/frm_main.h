// The main editor window. Its load step lists the ".osv" files of the save folder it is given;
// a folder or save file named later (on the command line, or dropped onto the window) replaces
// the listing, and a file is then chosen as a pick in the list would choose it. Choosing a file reads the hero name, the money and the party into the window;
// choosing a character (in the roster selector or by a party line) reads that character's
// record onto the sheet. Edits stay on the controls until "保存" checks every value and only then
// writes the record, the name, the money and the party back in place. Every file access opens
// and closes the file within the handler; a read that fails keeps what the window showed before,
// so values of one file or character never reach another. The window is skinned: pictures in the
// imgURL controls cut its outline, the title label drags it, and five banners open web pages.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "savefile/character_record.h"
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"
#include "ui/shell/drop_down_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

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

  // The listed folder followed by a separator.
  const std::filesystem::path& saveDir() const { return SaveDir; }
  // Offset of the shown character's record; 0 while none is chosen.
  std::int32_t recordPos() const { return RecordPos; }
  // The rune slot that the picker edits.
  int runeSlot() const { return RuneSlot; }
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
  QListWidget* lstCurMan;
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
  enum PartyCommand { kAdd = 0, kRemove = 1, kReplace = 2 };

  void BuildControls();
  void ConnectHandlers();
  void Load(const std::filesystem::path& saveDir);
  void SetUpShell();
  void ListSaveFiles();

  // Handlers.
  void imgURL_MouseDown(int index, Qt::MouseButton button, Qt::MouseButtons buttons);
  void lbMe_MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons);
  void lbClose_Click();
  void ChooseSaveFile(int index);
  void ChooseCharacter();
  void ClickRuneSlot(int index);
  void ChooseRune(int index);
  void ChooseArmour(int index);
  void RunPartyCommand(int index);
  void PressPartyLabel(int index);
  void ReleasePartyLabel(int index);
  void ChoosePartyMember(QListWidgetItem* line);
  void Save();

  // Reads the record of roster index `index`, or reports the failure and gives nothing.
  std::optional<CharacterRecord> ReadCharacter(SaveSession& session, int index);
  void ShowRecord(const CharacterRecord& record);
  SheetValues SheetOnScreen() const;
  void AddPartyLine(const QString& text, int rosterNumber);
  void ReportReadFailure(const std::exception& failure);

  Messages& messages_;
  SaveRun& run_;
  TypingLimit* moneyLimit_ = nullptr;
  std::filesystem::path SaveDir;
  std::int32_t RecordPos = 0;
  int recordIndex_ = -1;  // the roster index whose record RecordPos points at
  int RuneSlot = 0;
  // The chosen save, with the bytes this window read or wrote; null until a file is chosen.
  std::unique_ptr<SaveSession> session_;
  std::array<std::string, CharacterRecord::kRuneSlots> runeNumbers_;
  // Armour bytes without a gear entry, kept until the player picks an entry (-1: none).
  std::array<int, CharacterRecord::kArmourSlots> unlistedArmour_;
  // File names behind the entries of cbSavedFiles, in the same order.
  std::vector<std::filesystem::path> savedFileNames_;
  // The selections that the window's values belong to; a failed read goes back to them.
  int shownFile_ = -1;
  int shownRoster_ = -1;
};

}  // namespace osv
