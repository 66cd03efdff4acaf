// The main window's behaviour and state, without a toolkit. A view builds its controls from the
// layout, renders state() after every command and turns its events into commands: listing a
// folder or a dropped save, choosing a save, a character or a party line, the party labels, the
// rune slots and picker, the armour lists, typing into a box, and saving. Choosing a save reads
// its name, money and party, and the shown character's record from it too; a read that fails is
// told and changes nothing, so values of one file or character never reach another. Saving
// checks every value and writes through the save's session; an outside change is a question.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/outcome.h"
#include "savefile/character_record.h"
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"

namespace osv::editor {

struct PartyLine {
  std::string text;
  int rosterNumber = 0;  // 1-based, as the save stores it; may name no roster entry

  bool operator==(const PartyLine&) const = default;
};

enum class PartyCommand { Add, Remove, Replace };

struct MainState {
  std::filesystem::path folder;    // the listed folder
  std::vector<std::string> saves;  // the save list's entries
  int chosenSave = -1;             // the shown save's entry; -1: no save shown
  std::string heroName;
  std::string money;
  int roster = -1;  // the roster selector's choice
  // The sheet's texts (empty until a record is shown), rune slots and armour choices.
  SheetValues sheet;
  std::vector<PartyLine> party;
  int partyLine = -1;  // the highlighted party line, which is also the one "-" and "#" act on
  bool pickerShown = false;
  int pickerSlot = 0;     // the rune slot the picker stands over and edits
  int pickerChoice = -1;  // the picker's entry

  // What armour list `slot` shows when its byte names no gear entry; empty otherwise.
  std::string ArmourCaption(int slot) const;
};

class MainEditor {
 public:
  // Lists `folder`. `run` is the program's save state, shared with the item editor.
  MainEditor(SaveRun& run, const std::filesystem::path& folder);

  const MainState& state() const { return state_; }
  // The shown save, or an empty path.
  const std::filesystem::path& shownSave() const { return shownPath_; }
  // The roster index whose record the sheet shows and a save writes (-1: none chosen yet). It
  // is chosen before any save is, and read from each save then chosen.
  int recordIndex() const { return recordIndex_; }

  // Lists the folder `given` names, or the folder of the save file it names and then chooses
  // that file. The shown save stays chosen when the new list holds it; otherwise the screen is
  // cleared, so that no command acts on a file the list does not show. A path that cannot be
  // used is told and changes nothing.
  Outcome ListSaves(const std::filesystem::path& given);
  // Reads entry `index` of the save list, also when it is the shown save.
  Outcome ChooseSave(int index);
  Outcome ChooseCharacter(int rosterIndex);
  // Chooses the member of party line `line` by its own roster number.
  Outcome ChoosePartyLine(int line);
  Outcome RunPartyCommand(PartyCommand command);
  void ClickRuneSlot(int slot);
  void ChooseRune(int runeIndex);
  void ChooseArmour(int slot, int gearIndex);
  // What the player typed, as the box now holds it.
  void EditBox(int box, std::string text);
  void EditHeroName(std::string text);
  void EditMoney(std::string text);
  Outcome Save();
  // The answer to the outside-change question: OK overwrites only what the question saw.
  Outcome Answer(bool ok);
  // Reads the shown save again as what the next save compares with, keeping every value on
  // screen. For a frontend whose write did not reach the player's file after the session wrote
  // its copy: the copy holds the old bytes again, which are no change by another program.
  Outcome ReadFileAgainKeepingEdits();

 private:
  Outcome ShowSaveResult(const SaveResult& result);
  void ClearShownSave();
  void ShowRecord(const CharacterRecord& record);
  std::optional<CharacterRecord> ReadCharacter(SaveSession& session, int index, Outcome& outcome);
  PartyLine LineFor(int rosterNumber) const;

  SaveRun& run_;
  MainState state_;
  std::vector<std::filesystem::path> listed_;  // the files behind state_.saves
  std::filesystem::path shownPath_;
  std::unique_ptr<SaveSession> session_;
  int recordIndex_ = -1;  // the roster index whose record the sheet shows (or will, on a save)
  struct PendingSave {
    SavePlan plan;
    OverwriteToken token;
  };
  std::optional<PendingSave> pending_;
};

}  // namespace osv::editor
