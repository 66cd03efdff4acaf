// The page's way into the core: the windows' own editors, which the page drives with the
// player's events and whose state it shows, and the catalogues, texts and layouts they are built
// from. The page puts the saves it opens into the module's own file system, one folder for each
// opening, where the editors read and save them exactly as the windows do with files on disk; it
// writes what a save changed back where the file came from.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/item_editor.h"
#include "editor/main_editor.h"
#include "editor/outcome.h"
#include "editor/recent_folders.h"
#include "editor/safety_net.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "savefile/codepage.h"
#include "savefile/paths.h"
#include "savefile/save_backups.h"
#include "savefile/save_journal.h"
#include "savefile/save_messages.h"
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"

namespace osv::web {
namespace {

using emscripten::val;

val Strings(const std::vector<std::string>& texts) {
  val list = val::array();
  for (const std::string& text : texts) list.call<void>("push", text);
  return list;
}

// A list of objects, one for each item, filled by `fill(object, item)`.
template <typename Items, typename Fill>
val Objects(const Items& items, Fill fill) {
  val list = val::array();
  for (const auto& item : items) {
    val object = val::object();
    fill(object, item);
    list.call<void>("push", object);
  }
  return list;
}

val Failed(const std::exception& failure) {
  val result = val::object();
  result.set("failure", std::string(failure.what()));
  return result;
}

val Bytes(std::span<const std::uint8_t> bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// The page's run: the one open save and the backups made since the page was loaded.
SaveRun& Run() {
  static SaveRun run;
  return run;
}

val Catalogues() {
  val result = val::object();
  result.set("roster", Strings(Roster()));
  result.set("gear", Strings(GearList()));
  result.set("runes", Strings(RuneList()));
  result.set("items", Strings(ItemCatalogue()));
  result.set("categories", Objects(ItemCategory(), [](val& entry, const ItemCategoryRow& row) {
               entry.set("caption", std::string(row.caption));
             }));
  return result;
}

std::string IconName(editor::Icon icon) {
  switch (icon) {
    case editor::Icon::Information: return "information";
    case editor::Icon::Warning: return "warning";
    case editor::Icon::Critical: break;
  }
  return "critical";
}

// Both windows' layouts with their fixed messages, which the page shows as they stand, and where
// the sheet's boxes start: {layout, boxes: {magicLeft, magicRight, weaponLevel, count}}.
val Windows() {
  val boxes = val::object();
  boxes.set("magicLeft", kMagicLeftBox);
  boxes.set("magicRight", kMagicRightBox);
  boxes.set("weaponLevel", kWeaponLevelBox);
  boxes.set("count", kSheetBoxCount);
  val windows = val::object();
  windows.set("layout", val::global("JSON").call<val>("parse", editor::WindowLayoutJson()));
  windows.set("boxes", boxes);
  return windows;
}

val Notices(const editor::Outcome& outcome) {
  return Objects(outcome.notices, [](val& entry, const editor::Notice& notice) {
    entry.set("text", notice.text);
    entry.set("icon", IconName(notice.icon));
  });
}

// {notices: [{text, icon}], question: {text, icon, cancelIsDefault} (when one is asked), refused,
// saved}.
val OutcomeValue(const editor::Outcome& outcome) {
  val result = val::object();
  result.set("notices", Notices(outcome));
  if (const auto& question = outcome.question) {
    val asked = val::object();
    asked.set("text", question->text);
    asked.set("icon", IconName(question->icon));
    asked.set("cancelIsDefault", question->cancelIsDefault);
    result.set("question", asked);
  }
  result.set("refused", outcome.refused);
  result.set("saved", outcome.saved);
  return result;
}

// The main window's state as the page shows it.
val MainStateValue(const editor::MainState& state) {
  val sheet = val::object();
  val boxes = val::array();
  for (int box = 0; box < kSheetBoxCount; ++box) {
    boxes.call<void>("push", SheetBoxValue(state.sheet, box));
  }
  sheet.set("boxes", boxes);
  sheet.set("runes", Strings([&state] {
              std::vector<std::string> captions;
              for (const RuneSlotValue& rune : state.sheet.runes) captions.push_back(rune.caption);
              return captions;
            }()));
  val armour = val::array();
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    val entry = val::object();
    entry.set("selected", state.sheet.armour[static_cast<std::size_t>(slot)].selected);
    entry.set("caption", state.ArmourCaption(slot));
    armour.call<void>("push", entry);
  }
  sheet.set("armour", armour);
  val picker = val::object();
  picker.set("shown", state.pickerShown);
  picker.set("slot", state.pickerSlot);
  picker.set("choice", state.pickerChoice);

  val result = val::object();
  result.set("folder", PathText(state.folder));
  result.set("saves", Strings(state.saves));
  result.set("chosenSave", state.chosenSave);
  result.set("heroName", state.heroName);
  result.set("money", state.money);
  result.set("roster", state.roster);
  result.set("sheet", sheet);
  result.set("party", Objects(state.party, [](val& entry, const editor::PartyLine& line) {
               entry.set("text", line.text);
               entry.set("number", line.rosterNumber);
             }));
  result.set("partyLine", state.partyLine);
  result.set("picker", picker);
  return result;
}

// A command's outcome with the state to show after it as `state`.
val Shown(const editor::Outcome& outcome, const val& state) {
  val result = OutcomeValue(outcome);
  result.set("state", state);
  return result;
}

// The main window's editor as the page drives it: every command gives its outcome (see
// OutcomeValue) with the state to show after it as `state`.
class MainEditorView {
 public:
  explicit MainEditorView(const std::string& folder) : editor_(Run(), folder) {}

  val state() const { return MainStateValue(editor_.state()); }
  // The shown save's path, or "".
  std::string shownSave() const { return PathText(editor_.shownSave()); }

  val listSaves(const std::string& given) { return Shown(editor_.ListSaves(given)); }
  val chooseSave(int index) { return Shown(editor_.ChooseSave(index)); }
  val chooseCharacter(int index) { return Shown(editor_.ChooseCharacter(index)); }
  val choosePartyLine(int line) { return Shown(editor_.ChoosePartyLine(line)); }
  val runPartyCommand(int command) {
    return Shown(editor_.RunPartyCommand(static_cast<editor::PartyCommand>(command)));
  }
  val clickRuneSlot(int slot) {
    editor_.ClickRuneSlot(slot);
    return Shown({});
  }
  val chooseRune(int index) {
    editor_.ChooseRune(index);
    return Shown({});
  }
  val chooseArmour(int slot, int index) {
    editor_.ChooseArmour(slot, index);
    return Shown({});
  }
  val editBox(int box, const std::string& text) {
    editor_.EditBox(box, text);
    return Shown({});
  }
  val editHeroName(const std::string& text) {
    editor_.EditHeroName(text);
    return Shown({});
  }
  val editMoney(const std::string& text) {
    editor_.EditMoney(text);
    return Shown({});
  }
  val save() { return Shown(editor_.Save()); }
  val answer(bool ok) { return Shown(editor_.Answer(ok)); }
  val readFileAgainKeepingEdits() { return Shown(editor_.ReadFileAgainKeepingEdits()); }

 private:
  val Shown(const editor::Outcome& outcome) const { return web::Shown(outcome, state()); }

  editor::MainEditor editor_;
};

// The item editor as the page drives it, from open() to close(); commands answer as the main
// window's do, and `state.closed` tells when the window is to close.
class ItemEditorView {
 public:
  val open(const MainEditorView& main) {
    editor::Outcome outcome;
    editor_ = editor::ItemEditor::Open(Run(), main.shownSave(), outcome);
    val result = Shown(outcome);
    result.set("opened", editor_ != nullptr);
    return result;
  }
  val state() const {
    val result = val::object();
    if (!editor_) return result;
    const editor::ItemState& state = editor_->state();
    result.set("normal", Strings(state.normal));
    result.set("special", Strings(state.special));
    result.set("category", state.category);
    result.set("catalogueRow", state.catalogueRow);
    result.set("closed", state.closed);
    return result;
  }

  val jumpToCategory(int row) {
    return After([&] { editor_->JumpToCategory(row); });
  }
  val addItem(int index) {
    return IfOpen([&] { return editor_->AddItem(index); });
  }
  val removeItem(bool special, int index) {
    return After([&] {
      editor_->RemoveItem(special ? editor::ItemList::Special : editor::ItemList::Normal, index);
    });
  }
  val save() {
    return IfOpen([&] { return editor_->Save(); });
  }
  val answer(bool ok) {
    return IfOpen([&] { return editor_->Answer(ok); });
  }
  val readFileAgainKeepingEdits() {
    return IfOpen([&] { return editor_->ReadFileAgainKeepingEdits(); });
  }
  void close() {
    if (editor_) editor_->Close();
    editor_.reset();
  }

 private:
  // A command of the open editor; without one (an open() that failed) nothing happens.
  template <typename Command>
  val IfOpen(Command command) {
    return Shown(editor_ ? command() : editor::Outcome());
  }
  template <typename Command>
  val After(Command command) {
    return IfOpen([&] {
      command();
      return editor::Outcome();
    });
  }
  val Shown(const editor::Outcome& outcome) const { return web::Shown(outcome, state()); }

  std::unique_ptr<editor::ItemEditor> editor_;
};

// The name in the backup folder of the journal that a save cut off while saving `save` leaves.
std::string JournalName(const std::string& save) {
  return PathText(SaveJournal::PathFor(save).filename());
}

// Opens the save `save` once, which, as every opening does, puts back what a save cut short
// left in its journal: {notice} (empty when there was nothing to do), or {failure}.
val RecoverSave(const std::string& save) {
  SaveSession session(Run(), save);
  try {
    session.Open();
    val result = val::object();
    result.set("notice", session.TakeRecoveryNotice());
    return result;
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

val EncodeText(const std::string& text) {
  const std::string bytes = EncodeCp936(text);
  return Bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string DecodeBytes(const val& bytes) {
  const std::vector<std::uint8_t> raw =
      emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
  return DecodeCp936({reinterpret_cast<const char*>(raw.data()), raw.size()});
}

}  // namespace
}  // namespace osv::web

EMSCRIPTEN_BINDINGS(osv) {
  using namespace osv::web;
  emscripten::function("catalogues", &Catalogues);
  emscripten::function("windows", &Windows);
  emscripten::class_<MainEditorView>("MainEditor")
      .constructor<std::string>()
      .function("state", &MainEditorView::state)
      .function("shownSave", &MainEditorView::shownSave)
      .function("listSaves", &MainEditorView::listSaves)
      .function("chooseSave", &MainEditorView::chooseSave)
      .function("chooseCharacter", &MainEditorView::chooseCharacter)
      .function("choosePartyLine", &MainEditorView::choosePartyLine)
      .function("runPartyCommand", &MainEditorView::runPartyCommand)
      .function("clickRuneSlot", &MainEditorView::clickRuneSlot)
      .function("chooseRune", &MainEditorView::chooseRune)
      .function("chooseArmour", &MainEditorView::chooseArmour)
      .function("editBox", &MainEditorView::editBox)
      .function("editHeroName", &MainEditorView::editHeroName)
      .function("editMoney", &MainEditorView::editMoney)
      .function("save", &MainEditorView::save)
      .function("answer", &MainEditorView::answer)
      .function("readFileAgainKeepingEdits", &MainEditorView::readFileAgainKeepingEdits);
  emscripten::class_<ItemEditorView>("ItemEditor")
      .constructor<>()
      .function("open", &ItemEditorView::open)
      .function("state", &ItemEditorView::state)
      .function("jumpToCategory", &ItemEditorView::jumpToCategory)
      .function("addItem", &ItemEditorView::addItem)
      .function("removeItem", &ItemEditorView::removeItem)
      .function("save", &ItemEditorView::save)
      .function("answer", &ItemEditorView::answer)
      .function("readFileAgainKeepingEdits", &ItemEditorView::readFileAgainKeepingEdits)
      .function("close", &ItemEditorView::close);
  // The page's own messages, made where the windows' are.
  emscripten::function("fileFailed", &osv::messages::FileFailed);
  emscripten::function(
      "writeNotAllowed", +[](const std::string& name) { return osv::text::WriteNotAllowed(name); });
  emscripten::function(
      "saveLeftToItsWriter", +[](const std::string& name, const std::string& journal) {
        return osv::text::SaveLeftToItsWriter(name, journal);
      });
  emscripten::function(
      "backupNameTaken", +[](const std::string& name) { return osv::text::BackupNameTaken(name); });
  emscripten::function(
      "downloadedSaveNote",
      +[](const std::string& name) { return osv::text::DownloadedSaveNote(name); });
  emscripten::function("journalName", &JournalName);
  emscripten::function("recoverSave", &RecoverSave);
  emscripten::function("encodeCp936", &EncodeText);
  emscripten::function("decodeCp936", &DecodeBytes);
}

// ---- The safety net: a save's backups, a restore, a comparison -------------------------------
namespace osv::web {
namespace {

val SafetyNetTexts() {
  constexpr std::pair<const char*, std::string_view> kTexts[] = {
      {"restoreBackup", text::kRestoreBackup},
      {"compareWith", text::kCompareWith},
      {"recentFolders", text::kRecentFolders},
      {"noRecentFolders", text::kNoRecentFolders},
      {"backupsTitle", text::kBackupsTitle},
      {"comparisonTitle", text::kComparisonTitle},
      {"restore", text::kRestore},
      {"shut", text::kShut},
      {"downloadBackup", text::kDownloadBackup},
      {"backupDownloadNote", text::kBackupDownloadNote},
      {"openASave", text::kOpenASave},
      {"chooseFolder", text::kChooseFolder},
  };
  val texts = val::object();
  for (const auto& [name, shown] : kTexts) texts.set(name, std::string(shown));
  texts.set("recentLimit", static_cast<int>(editor::RecentFolders::kMost));
  return texts;
}

// The backups listed last, which a restore picks from by their place in the list.
editor::BackupList& ListedBackups() {
  static editor::BackupList list;
  return list;
}

editor::Restorer& PageRestorer() {
  static editor::Restorer restorer(Run());
  return restorer;
}

// The file names, in the backup folder, of the backups of the save at `save`, so that the page
// can bring their bytes in from a folder before they are compared.
val BackupFiles(const std::string& save) {
  try {
    val names = val::array();
    for (const BackupEntry& entry : osv::ListBackups(save)) {
      names.call<void>("push", PathText(entry.path.filename()));
    }
    return names;
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// {heading, backups: [{file, time, summary, lines, restorable}], notices}.
val ListSaveBackups(const std::string& save) {
  ListedBackups() = editor::ListBackups(Run(), save);
  const editor::BackupList& list = ListedBackups();
  val result = val::object();
  result.set("heading", list.heading);
  result.set("notices", Notices(list.outcome));
  result.set("backups", Objects(list.backups, [](val& entry, const editor::BackupLine& line) {
               entry.set("file", PathText(line.path.filename()));
               entry.set("time", line.time);
               entry.set("summary", line.summary);
               entry.set("lines", Strings(line.lines));
               entry.set("restorable", line.restorable);
             }));
  return result;
}

// The restore's question for the listed backup `index` over the save at `save`, or why there is
// none, as an outcome (see OutcomeValue).
val RestoreQuestion(const std::string& save, int index) {
  const auto& backups = ListedBackups().backups;
  if (index < 0 || static_cast<std::size_t>(index) >= backups.size()) return OutcomeValue({});
  return OutcomeValue(PageRestorer().Restore(save, backups[static_cast<std::size_t>(index)]));
}

// The answer to the restore's question, or to the outside-change question a restore asks.
val AnswerRestore(bool ok) { return OutcomeValue(PageRestorer().Answer(ok)); }

// What tells the save at `other` apart from the save at `save`.
val CompareWith(const std::string& save, const std::string& other) {
  const editor::Comparison comparison = editor::Compare(save, other);
  val result = val::object();
  result.set("heading", comparison.heading);
  result.set("lines", Strings(comparison.lines));
  result.set("notices", Notices(comparison.outcome));
  return result;
}

// The message for remembered folders left out: `gone` when they no longer stand, otherwise
// because the browser no longer allows them.
std::string LeftOutFolders(const val& names, bool gone) {
  const std::vector<std::string> folders = emscripten::vecFromJSArray<std::string>(names);
  return gone ? text::GoneFoldersNotice(folders) : text::FoldersNotAllowedNotice(folders);
}

}  // namespace
}  // namespace osv::web

EMSCRIPTEN_BINDINGS(osv_safety_net) {
  using namespace osv::web;
  emscripten::function("safetyNetTexts", &SafetyNetTexts);
  emscripten::function("backupFiles", &BackupFiles);
  emscripten::function("listBackups", &ListSaveBackups);
  emscripten::function("restoreQuestion", &RestoreQuestion);
  emscripten::function("answerRestore", &AnswerRestore);
  emscripten::function("compareWith", &CompareWith);
  emscripten::function("leftOutFolders", &LeftOutFolders);
}
