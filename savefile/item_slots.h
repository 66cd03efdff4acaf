// The codec between the save file's two item regions and the item editor's two lists of item
// keys. A normal slot is a number byte and a category byte; a special slot is the number byte of
// a key of category 0x09. How a list shows a key is the catalogue's ItemEntryText.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/item_key.h"
#include "savefile/layout.h"

namespace osv {

class ByteWriter;
class SaveFile;

struct Inventory {
  static constexpr std::size_t kMaxNormal = layout::kNormalSlotCount;
  static constexpr std::size_t kMaxSpecial = layout::kSpecialSlotCount;

  std::vector<ItemKey> normal;
  std::vector<ItemKey> special;

  friend bool operator==(const Inventory&, const Inventory&) = default;
};

// The two lists' names, as osvtool and a comparison show them.
inline constexpr std::string_view kNormalItemsCaption = "普通物品";
inline constexpr std::string_view kSpecialItemsCaption = "特殊物品";

// The refusal for a list that has no room left: the special list when `special`.
std::string_view ListFullMessage(bool special);

// Appends a catalogue item to the list the special test chooses for its entry; false, with
// nothing added, when that list is full.
bool AddItem(Inventory& inventory, ItemKey key);

// The refusal for an AddItem of `key` that found its list full.
std::string_view ListFullMessage(ItemKey key);

// The two lists that the bytes of both regions hold, each ending at its first unused slot.
Inventory DecodeItemSlots(std::span<const std::uint8_t, layout::kNormalItemSlots.length> normal,
                          std::span<const std::uint8_t, layout::kSpecialItemSlots.length> special);

// Reads both regions of the open file into two lists, each ending at its first unused slot.
// Every slot is read, also behind the end of a list, so that a save, which overwrites both
// regions whole, can tell whether any byte of them changed.
Inventory GetItemData(SaveFile& file);

// Replaces both regions with the lists: zeros over each, then one slot per entry. Throws Failure,
// before writing anything, for a list longer than its region.
void PutItemData(ByteWriter& file, const Inventory& inventory);

}  // namespace osv
