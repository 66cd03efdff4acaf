#include "cli/edits.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "cli/arguments.h"
#include "cli/errors.h"
#include "cli/fields.h"
#include "cli/report.h"
#include "savefile/conversions.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/sheet_fields.h"

namespace osv::cli {
namespace {

constexpr std::string_view kMagicRangeText = "左×16+右 0..255";

InputError OutOfRange(const std::string& shown, std::string_view range) {
  return InputError(shown + ": 超出范围 (" + std::string(range) + ")");
}

InputError NotANumber(const std::string& shown) { return InputError(shown + ": 不是数字"); }

InputError ConversionError(const std::string& shown, const Failure& failure,
                           std::string_view range) {
  return failure.number() == Failure::kOverflow ? OutOfRange(shown, range) : NotANumber(shown);
}

std::string IndexRangeText(std::size_t count) { return "0.." + NumberToText(int(count) - 1); }

std::string CharacterRangeText() { return "1.." + NumberToText(static_cast<int>(Roster().size())); }

// The value of a whole-number text; one too large for any field is out of `range`.
double WholeValue(const Given& given, std::string_view range) {
  try {
    return ParseNumber(given.text);
  } catch (const Failure&) {
    throw OutOfRange(given.Shown(), range);
  }
}

// A rune or gear index as the picker and the combos offer them: 0 to the end of their list.
// An index beyond the list can only stay as the file holds it, as the windows keep it.
int ListIndex(const Given& given, std::size_t count, std::uint8_t stored) {
  std::uint8_t value = 0;
  try {
    value = NarrowToByte(ParseNumber(given.text));
  } catch (const Failure& failure) {
    throw ConversionError(given.Shown(), failure, IndexRangeText(count));
  }
  if (value >= count && value != stored) throw OutOfRange(given.Shown(), IndexRangeText(count));
  return value;
}

// One requested change of the sheet, with what names it if ComposeRecord refuses it.
struct SheetChange {
  std::string shown;
  std::string range;
  std::function<void(SheetValues&)> apply;
};

std::vector<SheetChange> SheetChanges(const CharacterEdit& edit, const CharacterRecord& read) {
  std::vector<SheetChange> changes;
  for (const auto& [field, given] : edit.numbers) {
    changes.push_back({given.Shown(), std::string(RangeText(field->range)),
                       [value = field->value, text = given.text](SheetValues& sheet) {
                         sheet.*value = text;
                       }});
  }
  for (const auto& [row, magic] : edit.magic) {
    changes.push_back({magic.Shown(), std::string(kMagicRangeText),
                       [row, magic](SheetValues& sheet) {
                         MagicRowValue& value = sheet.magic[static_cast<std::size_t>(row)];
                         if (magic.left) value.left = *magic.left;
                         if (magic.right) value.right = *magic.right;
                       }});
  }
  for (const auto& [slot, given] : edit.runes) {
    const int rune = ListIndex(given, RuneList().size(), read.rune(slot));
    changes.push_back(
        {given.Shown(), IndexRangeText(RuneList().size()), [slot, rune](SheetValues& sheet) {
           sheet.runes[static_cast<std::size_t>(slot)] = {RuneCaption(rune), NumberToText(rune)};
         }});
  }
  for (const auto& [slot, given] : edit.armour) {
    const int gear = ListIndex(given, GearList().size(), read.armour(slot));
    const bool listed = static_cast<std::size_t>(gear) < GearList().size();
    changes.push_back({given.Shown(), IndexRangeText(GearList().size()),
                       [slot, gear, listed](SheetValues& sheet) {
                         sheet.armour[static_cast<std::size_t>(slot)] =
                             listed ? ArmourSlotValue{gear, -1} : ArmourSlotValue{-1, gear};
                       }});
  }
  return changes;
}

// The sheet with every change of `edit` over `read`, each checked alone first so that a refusal
// names the value that caused it.
SheetValues ComposeCharacter(const CharacterEdit& edit, const CharacterRecord& read) {
  if (edit.weaponLevel) {
    if (WholeValue(*edit.weaponLevel, kByteRangeText) != read.weaponLevel()) {
      throw InputError(edit.weaponLevel->Shown() + ": 武器等级不能修改 (存档中为 " +
                       NumberToText(read.weaponLevel()) + ")");
    }
  }
  // The fields are independent, so changes that compose alone compose together too.
  const SheetValues base = FillSheet(read);
  SheetValues all = base;
  for (const SheetChange& change : SheetChanges(edit, read)) {
    SheetValues one = base;
    change.apply(one);
    try {
      ComposeRecord(one, read);
    } catch (const Failure& failure) {
      throw ConversionError(change.shown, failure, change.range);
    }
    change.apply(all);
  }
  return all;
}

void ComposeMoney(const Given& money) {
  try {
    NarrowToInt32(ParseNumber(money.text));
  } catch (const Failure& failure) {
    throw ConversionError(money.Shown(), failure, kInt32RangeText);
  }
}

// A number beyond the roster can only stay, as the party list keeps such a line: it is taken
// where the party read from the file holds it.
std::vector<int> ComposeParty(const EditRequest& request, const std::vector<std::uint8_t>& read) {
  if (request.party.size() > layout::kPartySize) {
    throw InputError(*request.partyLabel + ": 队伍最多" + NumberToText(layout::kPartySize) + "人");
  }
  std::vector<int> members;
  for (const Given& member : request.party) {
    const double number = WholeValue(member, CharacterRangeText());
    const bool listed = number >= 1 && number <= static_cast<double>(Roster().size());
    const bool kept = std::find(read.begin(), read.end(), number) != read.end();
    if (!listed && !kept) throw OutOfRange(member.Shown(), CharacterRangeText());
    members.push_back(static_cast<int>(number));
  }
  return members;
}

// The catalogue item that `text` names by its key or, failing that, by its exact name.
std::optional<ItemKey> FindCatalogueItem(std::string_view text) {
  if (const auto key = ParseItemKey(text)) {
    if (FindItem(*key) < 0) return {};
    return key;
  }
  for (std::size_t i = 0; i < kItemCount; ++i) {
    if (ItemCatalogueName(i) == text) {
      return ItemCatalogueKey(i);
    }
  }
  return {};
}

ItemKey CatalogueItem(const Given& given) {
  const auto key = FindCatalogueItem(given.text);
  if (!key) throw InputError(given.Shown() + ": 没有这个物品");
  return *key;
}

// An entry of a whole list given in a document: a catalogue item, or a key that the catalogue
// lacks but the list can hold, as reading shows such a slot.
ItemKey ListEntry(const Given& given, bool special) {
  auto key = ParseItemKey(given.text);
  if (!key) key = FindCatalogueItem(given.text);
  if (!key) throw InputError(given.Shown() + ": 没有这个物品");
  if (!(special ? key->FitsSpecialSlot() : key->FitsNormalSlot())) {
    throw InputError(given.Shown() + ": 不能存入" + (special ? "特殊" : "普通") + "物品栏");
  }
  return *key;
}

void ReplaceList(std::vector<ItemKey>& list, const ItemList& given, bool special) {
  const std::size_t limit = special ? Inventory::kMaxSpecial : Inventory::kMaxNormal;
  if (given.entries.size() > limit) {
    throw InputError(given.label + ": " + std::string(ListFullMessage(special)));
  }
  list.clear();
  for (const Given& entry : given.entries) list.push_back(ListEntry(entry, special));
}

void ApplyItemOperation(Inventory& inventory, const ItemOperation& operation) {
  const Given& given = operation.item;
  if (operation.kind == ItemOperation::Kind::Add) {
    const ItemKey key = CatalogueItem(given);
    if (!AddItem(inventory, key)) {
      throw InputError(given.Shown() + ": " + std::string(ListFullMessage(key)));
    }
    return;
  }
  const auto key = ParseItemKey(given.text);
  if (!key) throw InputError(given.Shown() + ": 不是物品编号 ([CCNN])");
  for (auto* list : {&inventory.normal, &inventory.special}) {
    const auto found = std::find(list->begin(), list->end(), *key);
    if (found != list->end()) {
      list->erase(found);
      return;
    }
  }
  throw InputError(given.Shown() + ": 物品栏里没有这个物品");
}

// What a plan writes, as the report names it.
std::vector<std::string> Captions(const SavePlan& plan) {
  std::vector<std::string> captions;
  if (plan.heroName) captions.push_back("主角名");
  if (plan.money) captions.emplace_back(kMoneyCaption);
  if (plan.party) captions.emplace_back(kPartyCaption);
  for (const RecordEdit& edit : plan.records) {
    captions.push_back("角色 " + NumberToText(edit.rosterIndex + 1) + " " +
                       Roster()[static_cast<std::size_t>(edit.rosterIndex)]);
  }
  if (plan.inventory) captions.push_back("物品");
  return captions;
}

bool TouchesItems(const EditRequest& request) {
  return request.normalItems || request.specialItems || !request.itemOperations.empty();
}

}  // namespace

bool EditRequest::empty() const {
  return !name && !money && !partyLabel && characters.empty() && !TouchesItems(*this);
}

int ResolveCharacter(const Given& given) {
  if (IsWholeNumberText(given.text)) {
    const double number = WholeValue(given, CharacterRangeText());
    if (number < 1 || number > static_cast<double>(Roster().size())) {
      throw OutOfRange(given.Shown(), CharacterRangeText());
    }
    return static_cast<int>(number) - 1;
  }
  const int index = FindRosterExact(given.text);
  if (index < 0) throw InputError(given.Shown() + ": 没有这个角色");
  return index;
}

void RequireWholeNumber(std::string_view text, const std::string& shown) {
  if (!IsWholeNumberText(text)) throw InputError(shown + ": 不是整数");
}

int SlotIndex(std::string_view text, std::span<const std::string_view> keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (text == keys[i] || text == NumberToText(static_cast<int>(i))) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> ApplyEdits(SaveRun& run, const std::string& given,
                                    const EditRequest& request, TextOutput& err,
                                    const Hooks& hooks) {
  SaveSession session(run, PathFromUtf8(given), given);
  SavePlan plan;
  try {
    // One open for what the edits replace, for reading only and under the writers' lock, so
    // that runs started together take their turns instead of refusing each other's changes; the
    // file is opened for writing only when something in it changes.
    session.HoldForWriting(SaveFile::Access::ReadOnly);
    PrintRecoveryNotice(err, session);
    std::optional<SaveFields> fields;
    if (request.name || request.money || request.partyLabel) fields = session.ReadFields();
    if (request.name) plan.heroName = request.name->text;
    if (request.money) {
      ComposeMoney(*request.money);
      plan.money = request.money->text;
    }
    if (request.partyLabel) plan.party = ComposeParty(request, fields->party);
    for (const CharacterEdit& edit : request.characters) {
      plan.records.push_back({edit.index,
                              ComposeCharacter(edit, session.ReadCharacter(edit.index))});
    }
    if (TouchesItems(request)) {
      Inventory inventory = session.ReadInventory();
      if (request.normalItems) ReplaceList(inventory.normal, *request.normalItems, false);
      if (request.specialItems) ReplaceList(inventory.special, *request.specialItems, true);
      for (const ItemOperation& operation : request.itemOperations) {
        ApplyItemOperation(inventory, operation);
      }
      plan.inventory = std::move(inventory);
    }
    plan = session.WithoutUnchanged(plan);
  } catch (const Failure& failure) {
    throw FileError(failure.description());
  }
  if (plan.empty()) return {};
  if (hooks.afterCompose) hooks.afterCompose();

  const SaveResult result =
      session.Save(plan, request.force ? Overwrite::Always() : Overwrite::Ask());
  ThrowUnlessSaved(result, session.DisplayName(),
                   ": 读取之后存档已被其他程序修改, 没有写入 (要覆盖这些修改请加 --force)");
  return Captions(plan);
}

void ThrowUnlessSaved(const SaveResult& result, const std::string& fileName,
                      std::string_view declined) {
  switch (result.outcome) {
    case SaveResult::Outcome::Saved: return;
    case SaveResult::Outcome::Asks: throw InputError(fileName + std::string(declined));
    case SaveResult::Outcome::Refused: throw InputError(result.failure->description());
    case SaveResult::Outcome::Failed: break;
  }
  throw FileError(result.failure->description());
}

}  // namespace osv::cli
