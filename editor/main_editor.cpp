/*
 * Holds the shown save's session and the values a view renders, and turns the view's commands into
 * changes of state_. Choosing a save or a character reads first and changes the state after the
 * reads have succeeded. Save gathers the edited values into a SavePlan; if the session asks about
 * an outside change, plan and token wait in pending_ for Answer. recordIndex_ names the character
 * the sheet is saved to and can differ from state_.roster, which ChoosePartyLine sets to -1 for an
 * unlisted number.
 */
#include "editor/main_editor.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "savefile/conversions.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"
#include "savefile/sheet_fields.h"

namespace osv::editor {
namespace {

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Spellings that normalise alike are equal without asking the file system; otherwise it decides,
  // and an error, such as a missing file, counts as different.
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The roster index a party line's number stands for, or -1 when it names no roster entry.
int RosterIndexOf(int rosterNumber) {
  // Number 1 gives index 0; 0 and numbers beyond the roster give -1. The lower bound is tested
  // first, since a negative number cast to size_t would be huge.
  const bool listed =
      rosterNumber >= 1 && static_cast<std::size_t>(rosterNumber) <= Roster().size();
  return listed ? rosterNumber - 1 : -1;
}

void TellRecovery(SaveSession& session, Outcome& outcome) {
  std::string notice = session.TakeRecoveryNotice();
  if (!notice.empty()) outcome.Tell(std::move(notice), Icon::Information);
}

}  // namespace

// Gives text only while no listed gear is selected and an unlisted byte is held; ChooseArmour ends
// that by setting the byte to -1. `slot` has to be a valid armour index.
std::string MainState::ArmourCaption(int slot) const {
  const ArmourSlotValue& armour = sheet.armour[static_cast<std::size_t>(slot)];
  return armour.selected < 0 && armour.unlistedByte >= 0 ? UnlistedGearCaption(armour.unlistedByte)
                                                         : std::string();
}

MainEditor::MainEditor(SaveRun& run, const std::filesystem::path& folder) : run_(run) {
  state_.folder = folder;
  listed_ = ListSaveFiles(folder);
  for (const std::filesystem::path& name : listed_) state_.saves.push_back(FileDisplayName(name));
}

Outcome MainEditor::ListSaves(const std::filesystem::path& given) {
  Outcome outcome;
  const SaveLocation location = LocateSaves(given);
  // Returns before the state is changed, so the former listing and shown save stay.
  if (!location.problem.empty()) {
    outcome.Tell(location.problem, Icon::Critical);
    outcome.refused = true;
    return outcome;
  }
  state_.folder = location.folder;
  listed_ = ListSaveFiles(location.folder);
  state_.saves.clear();
  state_.chosenSave = -1;
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    state_.saves.push_back(FileDisplayName(listed_[i]));
    // A save found in the new listing keeps its session and unsaved edits, though its row may have
    // moved.
    if (session_ && SamePath(location.folder / listed_[i], shownPath_)) {
      state_.chosenSave = static_cast<int>(i);
    }
  }
  if (state_.chosenSave < 0) ClearShownSave();
  if (!location.file.empty()) {
    // A file missing from the listing gives an index equal to the list's size, which ChooseSave
    // ignores.
    const auto listed = std::find(listed_.begin(), listed_.end(), location.file);
    return ChooseSave(static_cast<int>(listed - listed_.begin()));
  }
  return outcome;
}

// Leaves state_.roster and recordIndex_ alone, so the next ChooseSave reads the same character
// from the new file.
void MainEditor::ClearShownSave() {
  session_.reset();
  shownPath_.clear();
  pending_.reset();
  state_.chosenSave = -1;
  state_.heroName.clear();
  state_.money.clear();
  state_.sheet = SheetValues();
  state_.party.clear();
  state_.partyLine = -1;
  state_.pickerShown = false;
}

Outcome MainEditor::ChooseSave(int index) {
  Outcome outcome;
  if (index < 0 || static_cast<std::size_t>(index) >= listed_.size()) return outcome;
  const std::filesystem::path path = state_.folder / listed_[static_cast<std::size_t>(index)];
  // Built beside the shown session, so a failed read leaves the former save shown.
  auto session = std::make_unique<SaveSession>(run_, path);
  SaveFields fields;
  try {
    fields = session->ReadFields();
    TellRecovery(*session, outcome);
  } catch (const std::exception& failure) {
    outcome.Tell(failure.what(), Icon::Critical);
    return outcome;
  }
  // The shown character comes from the new file too, or the choice does not happen at all.
  std::optional<CharacterRecord> record;
  if (recordIndex_ >= 0) {
    record = ReadCharacter(*session, recordIndex_, outcome);
    if (!record) return outcome;
  }

  // The reads are done; from here the old session is replaced, and an open question about it is
  // dropped.
  shownPath_ = path;
  session_ = std::move(session);
  pending_.reset();
  state_.chosenSave = index;
  state_.heroName = fields.heroName;
  state_.money = NumberToText(fields.money);
  state_.party.clear();
  for (const std::uint8_t number : fields.party) state_.party.push_back(LineFor(number));
  state_.partyLine = -1;
  if (record) ShowRecord(*record);
  return outcome;
}

// Takes the session as a parameter because ChooseSave reads from one it has not adopted yet. An
// empty result means the failure is already told in `outcome`.
std::optional<CharacterRecord> MainEditor::ReadCharacter(SaveSession& session, int index,
                                                         Outcome& outcome) {
  try {
    CharacterRecord record = session.ReadCharacter(index);
    TellRecovery(session, outcome);
    return record;
  } catch (const std::exception& failure) {
    outcome.Tell(failure.what(), Icon::Critical);
    return std::nullopt;
  }
}

void MainEditor::ShowRecord(const CharacterRecord& record) {
  // An open picker belongs to a rune slot of the sheet that is about to be replaced.
  state_.pickerShown = false;
  state_.sheet = FillSheet(record);
}

Outcome MainEditor::ChooseCharacter(int rosterIndex) {
  Outcome outcome;
  if (rosterIndex < 0 || static_cast<std::size_t>(rosterIndex) >= Roster().size()) return outcome;
  // Without a save the choice is just remembered, and ChooseSave reads the record later. With one,
  // the record's values replace whatever was typed into the sheet.
  if (session_) {
    const std::optional<CharacterRecord> record = ReadCharacter(*session_, rosterIndex, outcome);
    if (!record) return outcome;
    ShowRecord(*record);
  }
  state_.roster = rosterIndex;
  recordIndex_ = rosterIndex;
  return outcome;
}

Outcome MainEditor::ChoosePartyLine(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= state_.party.size()) return {};
  // The line's own number, not its text: two roster entries share one name.
  const int index = RosterIndexOf(state_.party[static_cast<std::size_t>(line)].rosterNumber);
  if (index < 0) {
    // The sheet and recordIndex_ stay with the former character.
    state_.partyLine = line;
    state_.roster = -1;
    return {};
  }
  Outcome outcome = ChooseCharacter(index);
  // A member whose record cannot be read is not chosen, and its line is not highlighted.
  if (state_.roster == index) state_.partyLine = line;
  return outcome;
}

PartyLine MainEditor::LineFor(int rosterNumber) const {
  const int index = RosterIndexOf(rosterNumber);
  // An unlisted number is shown as digits and kept beside the text, so Save passes it on
  // unchanged.
  return {index >= 0 ? Roster()[static_cast<std::size_t>(index)] : NumberToText(rosterNumber),
          rosterNumber};
}

Outcome MainEditor::RunPartyCommand(PartyCommand command) {
  Outcome outcome;
  const bool lineChosen =
      state_.partyLine >= 0 && static_cast<std::size_t>(state_.partyLine) < state_.party.size();
  switch (command) {
    case PartyCommand::Add:
      if (state_.party.size() >= static_cast<std::size_t>(layout::kPartySize)) {
        outcome.Tell(std::string(text::kPartyFull), Icon::Information);
      } else if (state_.roster >= 0) {
        // Roster rows count from 0 and party numbers from 1: row 4 is stored as 5.
        state_.party.push_back(LineFor(state_.roster + 1));
      }
      break;
    case PartyCommand::Remove:
      // A sole member cannot be removed, so this command never empties the party.
      if (state_.party.size() == 1 || !lineChosen) break;
      state_.party.erase(state_.party.begin() + state_.partyLine);
      // As after any removal, no line is chosen until the player picks one.
      state_.partyLine = -1;
      break;
    case PartyCommand::Replace:
      if (state_.roster < 0 || !lineChosen) break;
      state_.party[static_cast<std::size_t>(state_.partyLine)] = LineFor(state_.roster + 1);
      break;
  }
  return outcome;
}

void MainEditor::ClickRuneSlot(int slot) {
  if (slot < 0 || slot >= CharacterRecord::kRuneSlots) return;
  const std::string& stored = state_.sheet.runes[static_cast<std::size_t>(slot)].storedNumber;
  if (stored.empty()) return;
  state_.pickerShown = true;
  state_.pickerSlot = slot;
  int entry = -1;
  try {
    entry = TextToInt16(stored);
  } catch (const Failure&) {
    // Only the editor writes stored numbers, always as digits; choose nothing if one is not.
  }
  // A number beyond the rune list opens the picker with nothing chosen.
  state_.pickerChoice =
      entry >= 0 && static_cast<std::size_t>(entry) < RuneList().size() ? entry : -1;
}

void MainEditor::ChooseRune(int runeIndex) {
  // pickerSlot counts only while the picker is shown, ClickRuneSlot having checked its range on
  // opening.
  if (!state_.pickerShown || runeIndex < 0 ||
      static_cast<std::size_t>(runeIndex) >= RuneList().size()) {
    return;
  }
  state_.sheet.runes[static_cast<std::size_t>(state_.pickerSlot)] = {RuneCaption(runeIndex),
                                                                     NumberToText(runeIndex)};
  state_.pickerChoice = runeIndex;
}

void MainEditor::ChooseArmour(int slot, int gearIndex) {
  if (slot < 0 || slot >= CharacterRecord::kArmourSlots || gearIndex < 0 ||
      static_cast<std::size_t>(gearIndex) >= GearList().size()) {
    return;
  }
  state_.sheet.armour[static_cast<std::size_t>(slot)] = {gearIndex, -1};
}

void MainEditor::EditBox(int box, std::string text) {
  // The weapon level is shown only: it travels through a save unchanged.
  if (box < 0 || box >= kWeaponLevelBox) return;
  SheetBoxValue(state_.sheet, box) = std::move(text);
}

void MainEditor::EditHeroName(std::string text) { state_.heroName = std::move(text); }

void MainEditor::EditMoney(std::string text) { state_.money = std::move(text); }

Outcome MainEditor::Save() {
  if (!session_) {
    Outcome outcome;
    outcome.Tell(std::string(text::kOpenASave), Icon::Information);
    return outcome;
  }
  SavePlan plan;
  // At most one record goes into the plan, the one the sheet belongs to.
  if (recordIndex_ >= 0) plan.records.push_back({recordIndex_, state_.sheet});
  plan.heroName = state_.heroName;
  plan.money = state_.money;
  // Makes the optional party present even if no line follows, unlike a plan that leaves the party
  // out, as the item editor's does.
  plan.party.emplace();
  for (const PartyLine& line : state_.party) plan.party->push_back(line.rosterNumber);
  pending_.reset();
  const SaveResult result = session_->Save(plan);
  // The plan waits with its token, so Answer writes what was asked about and not later edits.
  if (result.outcome == SaveResult::Outcome::Asks) pending_ = PendingSave{plan, *result.token};
  return ShowSaveResult(result);
}

Outcome MainEditor::Answer(bool ok) {
  if (!pending_ || !session_) return {};
  PendingSave pending = std::move(*pending_);
  // Cleared before saving; if the save asks again, the plan goes back with the new token.
  pending_.reset();
  if (!ok) return {};
  const SaveResult result = session_->Save(pending.plan, Overwrite::IfStill(pending.token));
  if (result.outcome == SaveResult::Outcome::Asks) {
    pending_ = PendingSave{std::move(pending.plan), *result.token};
  }
  return ShowSaveResult(result);
}

Outcome MainEditor::ReadFileAgainKeepingEdits() {
  Outcome outcome;
  if (!session_) return outcome;
  // The same reads as a choice, so that the new session has seen every byte a save writes.
  auto session = std::make_unique<SaveSession>(run_, shownPath_);
  try {
    // The values read are dropped, leaving the edits in state_; on failure the old session stays
    // in use.
    session->ReadFields();
    if (recordIndex_ >= 0) session->ReadCharacter(recordIndex_);
    TellRecovery(*session, outcome);
  } catch (const std::exception& failure) {
    outcome.Tell(failure.what(), Icon::Critical);
    return outcome;
  }
  session_ = std::move(session);
  pending_.reset();
  return outcome;
}

// Needs a session; Save and Answer check for one first.
Outcome MainEditor::ShowSaveResult(const SaveResult& result) {
  Outcome outcome;
  TellRecovery(*session_, outcome);
  switch (result.outcome) {
    case SaveResult::Outcome::Saved:
      state_.heroName = ShownHeroName(state_.heroName);
      outcome.saved = true;
      outcome.Tell(std::string(text::kSaved), Icon::Information);
      break;
    case SaveResult::Outcome::Asks:
      outcome.question = OverwriteQuestion(session_->DisplayName());
      break;
    case SaveResult::Outcome::Refused:
    case SaveResult::Outcome::Failed:
      // A number too large for its field gets the window's own message, as information and not as
      // an error.
      if (result.failure->number() == Failure::kOverflow) {
        outcome.Tell(std::string(text::kValueTooLarge), Icon::Information);
      } else {
        outcome.Tell(result.failure->description(), Icon::Critical);
      }
      break;
  }
  return outcome;
}

}  // namespace osv::editor
