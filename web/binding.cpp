// The page's way into the core. The page puts a save's bytes into the module's own file system
// (under /save) and reads, edits and saves it through the core's save session, exactly as the
// windows do with a file on disk; it takes the bytes back afterwards.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/outcome.h"
#include "editor/recent_folders.h"
#include "editor/safety_net.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "savefile/character_record.h"
#include "savefile/codepage.h"
#include "savefile/conversions.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_backups.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"
#include "savefile/save_journal.h"
#include "savefile/save_session.h"
#include "savefile/sheet_fields.h"

namespace osv::web {
namespace {

using emscripten::val;

const std::filesystem::path kSaveDir = "/save";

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

// The session of the save the main window shows, and the item editor's while it is open.
std::unique_ptr<SaveSession>& MainSession() {
  static std::unique_ptr<SaveSession> session;
  return session;
}
std::unique_ptr<SaveSession>& ItemSession() {
  static std::unique_ptr<SaveSession> session;
  return session;
}

val Catalogues() {
  val result = val::object();
  result.set("roster", Strings(Roster()));
  result.set("gear", Strings(GearList()));
  result.set("runes", Strings(RuneList()));
  result.set("items", Strings(ItemCatalogue()));
  result.set("categories", Objects(ItemCategory(), [](val& entry, const ItemCategoryRow& row) {
               entry.set("caption", std::string(row.caption));
               entry.set("first", row.firstIndex);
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

// Both windows' layouts with their fixed messages, which the page shows as they stand, their
// party limit and where the sheet's boxes start:
// {layout, partyLimit, boxes: {magicLeft, magicRight, weaponLevel, count}}.
val Windows() {
  val boxes = val::object();
  boxes.set("magicLeft", kMagicLeftBox);
  boxes.set("magicRight", kMagicRightBox);
  boxes.set("weaponLevel", kWeaponLevelBox);
  boxes.set("count", kSheetBoxCount);
  val windows = val::object();
  windows.set("layout", val::global("JSON").call<val>("parse", editor::WindowLayoutJson()));
  windows.set("partyLimit", layout::kPartySize);
  windows.set("boxes", boxes);
  return windows;
}

// A question as the page's dialog takes it.
val QuestionValue(const editor::Question& question) {
  val result = val::object();
  result.set("text", question.text);
  result.set("icon", IconName(question.icon));
  result.set("cancelIsDefault", question.cancelIsDefault);
  return result;
}

// The outside-change question for the file `name`, as the windows ask it.
val OverwriteQuestionFor(const std::string& name) {
  return QuestionValue(editor::OverwriteQuestion(name));
}

std::filesystem::path PathOf(const std::string& name) { return kSaveDir / name; }

// The sheet: `boxes`, the text of each Text1 box by its index, then the rune slots and armour.
val Sheet(const CharacterRecord& record) {
  const SheetValues sheet = FillSheet(record);
  val result = val::object();
  val boxes = val::array();
  for (int box = 0; box < kSheetBoxCount; ++box)
    boxes.call<void>("push", SheetBoxValue(sheet, box));
  result.set("boxes", boxes);
  result.set("runes", Objects(sheet.runes, [](val& entry, const RuneSlotValue& rune) {
               entry.set("caption", rune.caption);
               entry.set("stored", rune.storedNumber);
             }));
  result.set("armour", Objects(sheet.armour, [](val& entry, const ArmourSlotValue& slot) {
               entry.set("selected", slot.selected);
               entry.set("unlisted", slot.unlistedByte);
               entry.set("caption", slot.selected < 0 ? UnlistedGearCaption(slot.unlistedByte)
                                                      : std::string());
             }));
  return result;
}

SheetValues SheetFrom(const val& sheet) {
  SheetValues values;
  for (int box = 0; box < kSheetBoxCount; ++box) {
    SheetBoxValue(values, box) = sheet["boxes"][box].as<std::string>();
  }
  for (std::size_t k = 0; k < values.runes.size(); ++k) {
    const val rune = sheet["runes"][k];
    values.runes[k] = {rune["caption"].as<std::string>(), rune["stored"].as<std::string>()};
  }
  for (std::size_t k = 0; k < values.armour.size(); ++k) {
    const val slot = sheet["armour"][k];
    values.armour[k] = {slot["selected"].as<int>(), slot["unlisted"].as<int>()};
  }
  return values;
}

val Fields(const SaveFields& fields) {
  val result = val::object();
  result.set("heroName", fields.heroName);
  result.set("money", NumberToText(fields.money));
  val party = val::array();
  for (const std::uint8_t number : fields.party) party.call<void>("push", number);
  result.set("party", party);
  return result;
}

// Chooses the save `name` for the main window: its fields and, for roster index `roster` (-1:
// none), that character's sheet. On a failure the save shown before stays chosen.
val OpenSave(const std::string& name, int roster) {
  auto session = std::make_unique<SaveSession>(Run(), PathOf(name));
  try {
    val result = Fields(session->ReadFields());
    if (roster >= 0) result.set("sheet", Sheet(session->ReadCharacter(roster)));
    MainSession() = std::move(session);
    return result;
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// The main window shows no save any more.
void CloseSave() { MainSession().reset(); }

val ReadCharacter(int roster) {
  try {
    if (!MainSession()) throw std::runtime_error(std::string(text::kOpenASave));
    return Sheet(MainSession()->ReadCharacter(roster));
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// What a save came to: "saved"; "changed" (the file changed since it was read, and the page is
// to ask before it saves again with `overwrite`, which overwrites only what it asked about);
// "overflow" (a value out of range); "failure" with the failure's own words.
val Outcome(SaveSession& session, const SavePlan& plan, bool overwrite) {
  // The answer to the last question overwrites only what that question saw.
  static std::optional<OverwriteToken> asked;
  const SaveResult saved =
      session.Save(plan, overwrite && asked ? Overwrite::IfStill(*asked) : Overwrite::Ask());
  asked = saved.token;
  val result = val::object();
  result.set("message", std::string());
  switch (saved.outcome) {
    case SaveResult::Outcome::Saved: result.set("outcome", std::string("saved")); break;
    case SaveResult::Outcome::Asks:
      result.set("outcome", std::string("changed"));
      result.set("message", session.DisplayName());
      break;
    case SaveResult::Outcome::Refused:
    case SaveResult::Outcome::Failed:
      result.set("outcome", std::string(saved.failure->number() == Failure::kOverflow ? "overflow"
                                                                                      : "failure"));
      result.set("message", saved.failure->description());
      break;
  }
  return result;
}

// Saves the main window's values: plan = {roster (-1: none), sheet, heroName, money, party}.
val SaveMain(const val& plan, bool overwrite) {
  if (!MainSession()) return Failed(std::runtime_error(std::string(text::kOpenASave)));
  SavePlan edits;
  const int roster = plan["roster"].as<int>();
  if (roster >= 0) edits.records.push_back({roster, SheetFrom(plan["sheet"])});
  edits.heroName = plan["heroName"].as<std::string>();
  edits.money = plan["money"].as<std::string>();
  edits.party = emscripten::vecFromJSArray<int>(plan["party"]);
  return Outcome(*MainSession(), edits, overwrite);
}

// The item lists as the page holds them: each entry its key and the text the list shows.
Inventory InventoryFrom(const val& inventory) {
  const auto keys = [](const val& entries) {
    std::vector<ItemKey> list;
    const auto length = entries["length"].as<std::size_t>();
    for (std::size_t i = 0; i < length; ++i) {
      list.push_back({entries[i]["category"].as<std::uint8_t>(),
                      entries[i]["number"].as<std::uint8_t>()});
    }
    return list;
  };
  return {keys(inventory["normal"]), keys(inventory["special"])};
}

val InventoryValue(const Inventory& inventory) {
  const auto entries = [](const std::vector<ItemKey>& keys) {
    return Objects(keys, [](val& entry, ItemKey key) {
      entry.set("category", key.category);
      entry.set("number", key.number);
      entry.set("text", ItemEntryText(key));
    });
  };
  val result = val::object();
  result.set("normal", entries(inventory.normal));
  result.set("special", entries(inventory.special));
  return result;
}

// The item editor's load: the save `name`, held open until CloseInventory.
val OpenInventory(const std::string& name) {
  auto session = std::make_unique<SaveSession>(Run(), PathOf(name));
  try {
    session->Open();
    const Inventory inventory = session->ReadInventory();
    ItemSession() = std::move(session);
    return InventoryValue(inventory);
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

val SaveInventory(const val& inventory, bool overwrite) {
  if (!ItemSession()) return Failed(std::runtime_error(std::string(text::kOpenASaveFirst)));
  SavePlan plan;
  plan.inventory = InventoryFrom(inventory);
  return Outcome(*ItemSession(), plan, overwrite);
}

void CloseInventory() { ItemSession().reset(); }

// The lists with catalogue entry `index` added, or a refusal when its list is full.
val AddCatalogueItem(const val& inventory, int index) {
  Inventory lists = InventoryFrom(inventory);
  const ItemKey key = ItemCatalogueKey(static_cast<std::size_t>(index));
  if (!AddItem(lists, key)) {
    val refused = InventoryValue(lists);
    refused.set("refusal", std::string(ListFullMessage(key)));
    return refused;
  }
  return InventoryValue(lists);
}

// The saves of the folder `folder` as the desktop editor would list them.
val ListSaves(const std::string& folder) {
  val names = val::array();
  for (const std::filesystem::path& name : ListSaveFiles(folder))
    names.call<void>("push", FileDisplayName(name));
  return names;
}

// Why the windows would not list the file `name` of folder `folder` when it is dropped on the
// main window, in their own words; empty when they would. The name is given relative, so that the
// message names the file as the player knows it.
std::string DropProblem(const std::string& folder, const std::string& name) {
  std::filesystem::current_path(folder);
  return LocateSaves(name).problem;
}

// The name in the backup folder of the journal that a save cut off while saving `name` leaves.
std::string JournalName(const std::string& name) {
  return PathText(SaveJournal::PathFor(PathOf(name)).filename());
}

// Opens the save `name` once, which, as every opening does, puts back what a save cut short
// left in its journal: {notice} (empty when there was nothing to do), or {failure}.
val RecoverSave(const std::string& name) {
  SaveSession session(Run(), PathOf(name));
  try {
    session.Open();
    val result = val::object();
    result.set("notice", session.TakeRecoveryNotice());
    return result;
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// The core takes a string_view, which the binding cannot pass.
std::string ShownName(const std::string& typed) { return ShownHeroName(typed); }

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
  emscripten::function("overwriteQuestion", &OverwriteQuestionFor);
  emscripten::function("listSaveFiles", &ListSaves);
  emscripten::function("dropProblem", &DropProblem);
  emscripten::function("openSave", &OpenSave);
  emscripten::function("readCharacter", &ReadCharacter);
  emscripten::function("closeSave", &CloseSave);
  emscripten::function("runeCaption", &osv::RuneCaption);
  emscripten::function("saveMain", &SaveMain);
  emscripten::function("shownHeroName", &ShownName);
  emscripten::function("journalName", &JournalName);
  emscripten::function("recoverSave", &RecoverSave);
  emscripten::function("addItem", &AddCatalogueItem);
  emscripten::function("openInventory", &OpenInventory);
  emscripten::function("saveInventory", &SaveInventory);
  emscripten::function("closeInventory", &CloseInventory);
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
      {"restored", text::kRestored},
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

val Notices(const editor::Outcome& outcome) {
  return Objects(outcome.notices, [](val& entry, const editor::Notice& notice) {
    entry.set("text", notice.text);
    entry.set("icon", IconName(notice.icon));
  });
}

val OutcomeValue(const editor::Outcome& outcome) {
  val result = val::object();
  result.set("notices", Notices(outcome));
  if (outcome.question) result.set("question", QuestionValue(*outcome.question));
  return result;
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

// The save the restore asked about, named as the outside-change question names it.
std::string& RestoringName() {
  static std::string name;
  return name;
}

// The file names, in the backup folder, of the backups of save `name`, so that the page can
// bring their bytes in from a folder before they are compared.
val BackupFiles(const std::string& name) {
  try {
    val names = val::array();
    for (const BackupEntry& entry : osv::ListBackups(PathOf(name))) {
      names.call<void>("push", PathText(entry.path.filename()));
    }
    return names;
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// {heading, backups: [{file, time, summary, lines, restorable}], notices}.
val ListSaveBackups(const std::string& name) {
  ListedBackups() = editor::ListBackups(Run(), PathOf(name));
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

// The restore's question for the listed backup `index` over save `name`, or why there is none.
val RestoreQuestion(const std::string& name, int index) {
  const auto& backups = ListedBackups().backups;
  if (index < 0 || static_cast<std::size_t>(index) >= backups.size()) {
    return OutcomeValue({});
  }
  RestoringName() = FileDisplayName(PathOf(name));
  return OutcomeValue(PageRestorer().Restore(PathOf(name), backups[index]));
}

// The answer to the restore's question, as a save's outcome (see Outcome above); a restore that
// was not asked (or was answered already) is a failure in the words it gave.
val AnswerRestore(bool ok) {
  const editor::Outcome outcome = PageRestorer().Answer(ok);
  val result = val::object();
  result.set("message", std::string());
  if (PageRestorer().restored()) {
    result.set("outcome", std::string("saved"));
  } else if (outcome.question) {
    result.set("outcome", std::string("changed"));
    result.set("message", RestoringName());
  } else {
    result.set("outcome", std::string(ok ? "failure" : "cancelled"));
    result.set("message", outcome.notices.empty() ? std::string(text::kBackupSameAsSave)
                                                  : outcome.notices.front().text);
  }
  return result;
}

// What tells the save at `other` (a path of the module's file system) apart from save `name`.
val CompareWith(const std::string& name, const std::string& other) {
  const editor::Comparison comparison = editor::Compare(PathOf(name), other);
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
