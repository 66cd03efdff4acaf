#include "cli/report.h"

#include <charconv>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "cli/errors.h"
#include "cli/fields.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_session.h"

namespace osv::cli {
namespace {

using Json = nlohmann::ordered_json;

// The sheet's texts are NumberToText output, so they always read back whole.
int SheetNumber(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

const std::string* ListName(const std::vector<std::string>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

Json NameOrNull(const std::string* name) { return name ? Json(*name) : Json(nullptr); }

int RuneIndex(const SheetValues& sheet, int slot) {
  return SheetNumber(sheet.runes[static_cast<std::size_t>(slot)].storedNumber);
}

int ArmourIndex(const SheetValues& sheet, int slot) {
  const ArmourSlotValue& value = sheet.armour[static_cast<std::size_t>(slot)];
  return value.selected >= 0 ? value.selected : value.unlistedByte;
}

// "12 名字", or the number alone when the list has no such entry.
std::string NumberAndName(int number, const std::string* name) {
  return NumberToText(number) + (name ? " " + *name : "");
}

const std::string* RosterName(int number) { return ListName(Roster(), number - 1); }

Json ItemsJson(const std::vector<ItemKey>& keys) {
  Json list = Json::array();
  for (const ItemKey key : keys) {
    const int index = FindItem(key);
    const Json name =
        index < 0 ? Json(nullptr) : Json(ItemCatalogueName(static_cast<std::size_t>(index)));
    list.push_back({{"key", key.Text()}, {"name", name}});
  }
  return list;
}

// Control characters as \xHH: a name read from a save must not move the cursor, change colours
// or ring the bell of the terminal that shows it.
std::string ShownOnTerminal(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

void PrintItems(std::ostream& out, const char* caption, const std::vector<ItemKey>& keys,
                std::size_t limit) {
  out << caption << " (" << keys.size() << "/" << limit << "):\n";
  for (const ItemKey key : keys) out << "  " << ItemEntryText(key) << "\n";
}

}  // namespace

void PrintRecoveryNotice(std::ostream& err, SaveSession& session) {
  const std::string notice = session.TakeRecoveryNotice();
  if (!notice.empty()) err << "osvtool: " << notice << "\n";
}

SaveView ReadView(SaveRun& run, const std::filesystem::path& path,
                  const std::vector<int>& characters, std::ostream& err) {
  try {
    SaveSession session(run, path);
    session.Open();
    PrintRecoveryNotice(err, session);
    SaveView view;
    SaveFields fields = session.ReadFields();
    view.name = std::move(fields.heroName);
    view.money = fields.money;
    view.party = std::move(fields.party);
    view.inventory = session.ReadInventory();
    for (const int index : characters) {
      view.characters.push_back({index, FillSheet(session.ReadCharacter(index))});
    }
    return view;
  } catch (const Failure& failure) {
    throw FileError(failure.description());
  }
}

void PrintSave(std::ostream& out, const SaveView& view) {
  out << "主角名: " << ShownOnTerminal(view.name) << "\n";
  out << "金钱: " << NumberToText(view.money) << "\n";
  out << "队伍 (" << view.party.size() << "/" << layout::kPartySize << "):\n";
  for (const std::uint8_t number : view.party) {
    out << "  " << NumberAndName(number, RosterName(number)) << "\n";
  }
  PrintItems(out, "普通物品", view.inventory.normal, Inventory::kMaxNormal);
  PrintItems(out, "特殊物品", view.inventory.special, Inventory::kMaxSpecial);
}

void PrintCharacter(std::ostream& out, const CharacterView& character) {
  const SheetValues& sheet = character.sheet;
  out << "角色 " << NumberAndName(character.index, ListName(Roster(), character.index)) << "\n";
  out << "等级: " << sheet.level << "\n";
  out << "EXP: " << sheet.exp << "\n";
  out << "生命: " << sheet.lifeLeft << "/" << sheet.lifeRight << "\n";
  for (std::size_t i = kSheetWords.size(); i < kNumberFields.size(); ++i) {
    out << kNumberFields[i].caption << ": " << sheet.*kNumberFields[i].value << "\n";
  }
  for (std::size_t row = 0; row < sheet.magic.size(); ++row) {
    out << "魔法" << row + 1 << ": " << sheet.magic[row].left << "/" << sheet.magic[row].right
        << "\n";
  }
  out << "武器等级: " << sheet.weaponLevel << "\n";
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    const int rune = RuneIndex(sheet, slot);
    out << kRuneSlotCaptions[static_cast<std::size_t>(slot)] << ": "
        << NumberAndName(rune, ListName(RuneList(), rune)) << "\n";
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const int gear = ArmourIndex(sheet, slot);
    out << kArmourSlotCaptions[static_cast<std::size_t>(slot)] << ": "
        << NumberAndName(gear, ListName(GearList(), gear)) << "\n";
  }
}

Json CharacterJson(const CharacterView& character) {
  const SheetValues& sheet = character.sheet;
  Json json;
  json["index"] = character.index;
  json["name"] = NameOrNull(ListName(Roster(), character.index));
  for (const SheetNumberField& field : kNumberFields) {
    json[std::string(field.key)] = SheetNumber(sheet.*field.value);
  }
  Json magic = Json::array();
  for (const MagicRowValue& row : sheet.magic) {
    magic.push_back({{"left", SheetNumber(row.left)}, {"right", SheetNumber(row.right)}});
  }
  json["magic"] = magic;
  json["weapon_level"] = SheetNumber(sheet.weaponLevel);
  Json runes = Json::object();
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    const int rune = RuneIndex(sheet, slot);
    runes[std::string(kRuneSlotKeys[static_cast<std::size_t>(slot)])] = {
        {"index", rune}, {"name", NameOrNull(ListName(RuneList(), rune))}};
  }
  json["runes"] = runes;
  Json armour = Json::object();
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const int gear = ArmourIndex(sheet, slot);
    armour[std::string(kArmourSlotKeys[static_cast<std::size_t>(slot)])] = {
        {"index", gear}, {"name", NameOrNull(ListName(GearList(), gear))}};
  }
  json["armour"] = armour;
  return json;
}

Json SaveJson(const SaveView& view) {
  Json json;
  json["name"] = view.name;
  json["money"] = view.money;
  Json party = Json::array();
  for (const std::uint8_t number : view.party) {
    party.push_back({{"number", number}, {"name", NameOrNull(RosterName(number))}});
  }
  json["party"] = party;
  Json characters = Json::array();
  for (const CharacterView& character : view.characters) {
    characters.push_back(CharacterJson(character));
  }
  json["characters"] = characters;
  json["items"] = {{"normal", ItemsJson(view.inventory.normal)},
                   {"special", ItemsJson(view.inventory.special)}};
  return json;
}

void PrintJson(std::ostream& out, const Json& document) {
  // Names decode to valid UTF-8 (undecodable bytes become private-use characters), so the
  // replacement only guards against a defect.
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace osv::cli
