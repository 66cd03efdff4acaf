// The game's constant name tables. Every list's position is the number the save file stores.
// Names are UTF-8 text; byte lengths that the game fixes are code page 936 lengths.
// The data lives in catalogue/data/*.txt (one entry a line) and is compiled in.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/item_key.h"

namespace osv {

inline constexpr std::size_t kRosterCount = 81;
inline constexpr std::size_t kGearCount = 88;
inline constexpr std::size_t kRuneCount = 107;
inline constexpr std::size_t kItemCount = 642;
inline constexpr std::size_t kItemCategoryCount = 9;

// The 81 roster characters; index i owns character record i, party byte i + 1.
const std::vector<std::string>& Roster();
// Roster entry `index` (0..80), without making the list: what a short command names.
std::string_view RosterName(std::size_t index);
// Armour names for the three armour slots; entry 0 is "[没有]".
const std::vector<std::string>& GearList();
// Rune names for the four rune slots; entry 0 is "[没有装备]".
const std::vector<std::string>& RuneList();

// Index of the first roster entry whose whole name equals `name`, ASCII letters compared
// without regard to case; -1 when none does.
int FindRosterExact(std::string_view name);

// The 642 catalogue entries, each the six-character item key followed by the item's name.
const std::vector<std::string>& ItemCatalogue();

struct ItemCategoryRow {
  std::string_view caption;
  int firstIndex;
};
// The nine rows of the item editor's category jump.
const std::array<ItemCategoryRow, kItemCategoryCount>& ItemCategory();

// The key that begins catalogue entry `index` (0..641).
ItemKey ItemCatalogueKey(std::size_t index);
// The item's name in catalogue entry `index`: the entry without its key.
std::string_view ItemCatalogueName(std::size_t index);

// Index of the first catalogue entry with `key`, or -1 when none has it.
int FindItem(ItemKey key);

// Follows the key of an item that no catalogue entry names.
inline constexpr std::string_view UnrecognisedMark = "(未能识别)";

// How a list shows an item: its catalogue entry, or its key followed by UnrecognisedMark.
std::string ItemEntryText(ItemKey key);

// A special item is one whose entry text contains "特殊".
bool IsSpecialItem(std::string_view entryText);

}  // namespace osv
