// The codec between the save file's two item regions and the item editor's two lists. Each list
// entry is a text that begins with its six-character item key: a catalogue entry's whole text, or
// the key followed by UnrecognisedMark. The key alone carries the slot's bytes back on saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class ByteWriter;
class SaveFile;

// Follows the key of a slot that no catalogue entry names.
inline constexpr std::string_view UnrecognisedMark = "(未能识别)";

struct Inventory {
  static constexpr std::size_t kMaxNormal = layout::kNormalSlotCount;
  static constexpr std::size_t kMaxSpecial = layout::kSpecialSlotCount;

  std::vector<std::string> normal;
  std::vector<std::string> special;

  friend bool operator==(const Inventory&, const Inventory&) = default;
};

// "[" + category digits + number digits + "]", as the catalogue's entries begin.
std::string ItemKey(std::uint8_t category, std::uint8_t number);

// The refusal for a list that has no room left: the special list when `special`.
std::string_view ListFullMessage(bool special);

// Appends a catalogue entry to the list the special test chooses; false, with nothing added,
// when that list is full.
bool AddItem(Inventory& inventory, const std::string& entry);

// Reads both regions of the open file into two lists, each ending at its first unused slot.
// Every slot is read, also behind the end of a list, so that a save, which overwrites both
// regions whole, can tell whether any byte of them changed.
Inventory GetItemData(SaveFile& file);

// Replaces both regions of the open file with the lists. Throws Failure, with the file untouched,
// for a list longer than its region or an entry that does not begin with a key.
void PutItemData(ByteWriter& file, const Inventory& inventory);

}  // namespace osv
