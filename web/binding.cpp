// The page's way into the core. The page puts a save's bytes into the module's own file system
// (under /save) and calls these functions with the file's name; they work on that file exactly as
// the windows work on a file on disk, and the page takes the bytes back afterwards.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/character_record.h"
#include "savefile/codepage.h"
#include "savefile/conversions.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/safety.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"
#include "savefile/save_file.h"

namespace osv::web {
namespace {

using emscripten::val;

const std::filesystem::path kSaveDir = "/save";

val Strings(const std::vector<std::string>& texts) {
  val list = val::array();
  for (const std::string& text : texts) list.call<void>("push", text);
  return list;
}

std::vector<std::string> StringsFrom(const val& list) {
  return emscripten::vecFromJSArray<std::string>(list);
}

val Failed(const std::exception& failure) {
  val result = val::object();
  result.set("failure", std::string(failure.what()));
  return result;
}

val Bytes(std::span<const std::uint8_t> bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// The bytes each open save was read as, for the outside-change question.
std::map<std::string, SeenBytes>& Seen() {
  static std::map<std::string, SeenBytes> seen;
  return seen;
}

val Catalogues() {
  val result = val::object();
  result.set("roster", Strings(Roster()));
  result.set("gear", Strings(GearList()));
  result.set("runes", Strings(RuneList()));
  result.set("items", Strings(ItemCatalogue()));
  val categories = val::array();
  for (const ItemCategoryRow& row : ItemCategory()) {
    val entry = val::object();
    entry.set("caption", std::string(row.caption));
    entry.set("first", row.firstIndex);
    categories.call<void>("push", entry);
  }
  result.set("categories", categories);
  return result;
}


std::filesystem::path PathOf(const std::string& name) { return kSaveDir / name; }

// Hero name, money and party of the save `name`, or its failure.
val OpenSave(const std::string& name) {
  SeenBytes& seen = Seen()[name];
  seen.Clear();
  try {
    SaveFile file;
    file.Track(&seen);
    file.Open(PathOf(name));
    val result = val::object();
    result.set("heroName", ReadHeroName(file));
    result.set("money", NumberToText(ReadMoney(file)));
    val party = val::array();
    for (const std::uint8_t number : ReadParty(file)) party.call<void>("push", number);
    result.set("party", party);
    file.Close();
    return result;
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// The record of the character the page shows, as last read or written.
std::optional<CharacterRecord>& ShownRecord() {
  static std::optional<CharacterRecord> record;
  return record;
}

val Sheet(const CharacterRecord& record) {
  const SheetValues sheet = FillSheet(record);
  val result = val::object();
  result.set("texts", Strings({sheet.texts.begin(), sheet.texts.end()}));
  val runes = val::array();
  for (const RuneSlotValue& rune : sheet.runes) {
    val slot = val::object();
    slot.set("caption", rune.caption);
    slot.set("stored", rune.storedNumber);
    runes.call<void>("push", slot);
  }
  result.set("runes", runes);
  val armour = val::array();
  for (const ArmourSlotValue& slot : sheet.armour) {
    val entry = val::object();
    entry.set("selected", slot.selected);
    entry.set("unlisted", slot.unlistedByte);
    entry.set("caption", slot.selected < 0 ? UnlistedGearCaption(slot.unlistedByte) : std::string());
    armour.call<void>("push", entry);
  }
  result.set("armour", armour);
  return result;
}

SheetValues SheetFrom(const val& sheet) {
  SheetValues values;
  const std::vector<std::string> texts = StringsFrom(sheet["texts"]);
  for (std::size_t i = 0; i < values.texts.size() && i < texts.size(); ++i) values.texts[i] = texts[i];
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

val ReadCharacter(const std::string& name, int roster) {
  try {
    SaveFile file;
    file.Track(&Seen()[name]);
    file.Open(PathOf(name));
    const CharacterRecord record = ReadRecord(file, layout::RecordOffset(roster));
    file.Close();
    ShownRecord() = record;
    return Sheet(record);
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

val Outcome(const char* kind, const std::string& message = {}) {
  val result = val::object();
  result.set("outcome", std::string(kind));
  result.set("message", message);
  return result;
}

val SaveFailed(const Failure& failure) {
  return Outcome(failure.number() == Failure::kOverflow ? "overflow" : "failure",
                 failure.description());
}

// Writes the main window's edits: plan = {roster (-1: none), sheet, heroName, money, party}.
val SaveMain(const std::string& name, const val& plan, bool overwriteOutsideChange) {
  SaveFile file;
  try {
    const int roster = plan["roster"].as<int>();
    std::optional<CharacterRecord> composed;
    if (roster >= 0 && ShownRecord()) composed = ComposeRecord(SheetFrom(plan["sheet"]), *ShownRecord());
    const HeroNameBytes heroName = EncodeHeroName(plan["heroName"].as<std::string>());
    const std::int32_t money = NarrowToInt32(ParseNumber(plan["money"].as<std::string>()));
    std::vector<std::uint8_t> party;
    for (const int number : emscripten::vecFromJSArray<int>(plan["party"])) {
      party.push_back(NarrowToByte(std::int32_t{number}));
    }
    SeenBytes& seen = Seen()[name];
    file.Track(&seen);
    file.Open(PathOf(name));
    std::vector<layout::Region> written{layout::kHeroNameField, layout::kMoneyField, layout::kPartyBytes};
    if (composed) written.push_back({layout::RecordOffset(roster), layout::kRecordSize});
    if (!overwriteOutsideChange && seen.ChangedWithin(file, written)) return Outcome("changed", file.DisplayName());
    ProcessBackups().EnsureBackup(file.path());
    if (composed) WriteRecord(file, layout::RecordOffset(roster), *composed);
    WriteHeroName(file, heroName);
    WriteMoney(file, money);
    WriteParty(file, party);
    file.Close();
    if (composed) ShownRecord() = composed;
    return Outcome("saved");
  } catch (const Failure& failure) {
    file.Close();
    return SaveFailed(failure);
  } catch (const std::exception& failure) {
    file.Close();
    return Outcome("failure", failure.what());
  }
}

Inventory InventoryFrom(const val& inventory) {
  return {StringsFrom(inventory["normal"]), StringsFrom(inventory["special"])};
}

val InventoryValue(const Inventory& inventory) {
  val result = val::object();
  result.set("normal", Strings(inventory.normal));
  result.set("special", Strings(inventory.special));
  return result;
}

val ReadInventory(const std::string& name) {
  SeenBytes& seen = Seen()["items:" + name];
  seen.Clear();
  try {
    SaveFile file;
    file.Track(&seen);
    file.Open(PathOf(name));
    const Inventory inventory = GetItemData(file);
    file.Close();
    return InventoryValue(inventory);
  } catch (const std::exception& failure) {
    return Failed(failure);
  }
}

// The lists with catalogue entry `index` added, or a refusal when its list is full.
val AddCatalogueItem(const val& inventory, int index) {
  Inventory lists = InventoryFrom(inventory);
  const std::string& entry = ItemCatalogue().at(static_cast<std::size_t>(index));
  val result = InventoryValue(lists);
  if (!AddItem(lists, entry)) {
    result.set("refusal", std::string(ListFullMessage(IsSpecialItem(entry))));
    return result;
  }
  return InventoryValue(lists);
}

val SaveInventory(const std::string& name, const val& inventory, bool overwriteOutsideChange) {
  constexpr layout::Region kItemRegions[] = {layout::kNormalItemSlots, layout::kSpecialItemSlots};
  SaveFile file;
  try {
    const Inventory lists = InventoryFrom(inventory);
    SeenBytes& seen = Seen()["items:" + name];
    file.Track(&seen);
    file.Open(PathOf(name));
    if (!overwriteOutsideChange && seen.ChangedWithin(file, kItemRegions)) return Outcome("changed", file.DisplayName());
    ProcessBackups().EnsureBackup(file.path());
    PutItemData(file, lists);
    file.Close();
    return Outcome("saved");
  } catch (const Failure& failure) {
    file.Close();
    return SaveFailed(failure);
  } catch (const std::exception& failure) {
    file.Close();
    return Outcome("failure", failure.what());
  }
}

// The saves of the folder `folder` as the desktop editor would list them.
val ListSaves(const std::string& folder) {
  val names = val::array();
  for (const std::filesystem::path& name : ListSaveFiles(folder)) names.call<void>("push", FileDisplayName(name));
  return names;
}

val EncodeText(const std::string& text) {
  const std::string bytes = EncodeCp936(text);
  return Bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string DecodeBytes(const val& bytes) {
  const std::vector<std::uint8_t> raw = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
  return DecodeCp936({reinterpret_cast<const char*>(raw.data()), raw.size()});
}
}  // namespace
}  // namespace osv::web

EMSCRIPTEN_BINDINGS(osv) {
  using namespace osv::web;
  emscripten::function("catalogues", &Catalogues);
  emscripten::function("listSaveFiles", &ListSaves);
  emscripten::function("openSave", &OpenSave);
  emscripten::function("readCharacter", &ReadCharacter);
  emscripten::function("runeCaption", &osv::RuneCaption);
  emscripten::function("saveMain", &SaveMain);
  emscripten::function("readInventory", &ReadInventory);
  emscripten::function("addItem", &AddCatalogueItem);
  emscripten::function("saveInventory", &SaveInventory);
  emscripten::function("encodeCp936", &EncodeText);
  emscripten::function("decodeCp936", &DecodeBytes);
}
