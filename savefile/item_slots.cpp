/*
 * Converts between the two item regions of a save and two in-memory lists of keys. Reading takes
 * in both regions whole, then cuts each list at its first zero marker, so leftover bytes behind a
 * marker never reach the lists. Adding changes a list in memory alone; writing checks both
 * lengths, clears both regions and fills the used slots from the front, which also wipes those
 * leftovers.
 */
#include "savefile/item_slots.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "catalogue/catalogue.h"
#include "savefile/failure.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

constexpr std::size_t kNormalSlotSize = layout::kNormalSlotSize;

}  // namespace

Inventory DecodeItemSlots(std::span<const std::uint8_t, layout::kNormalItemSlots.length> normal,
                          std::span<const std::uint8_t, layout::kSpecialItemSlots.length> special) {
  Inventory inventory;
  for (std::size_t i = 0; i < Inventory::kMaxNormal; ++i) {
    const std::uint8_t number = normal[i * kNormalSlotSize];
    const std::uint8_t category = normal[i * kNormalSlotSize + 1];
    // The category alone ends the list: slots (5,1) (0,2) (7,0) (8,1) give two keys, the second
    // with number 0, and the last slot is not looked at.
    if (category == 0) break;
    inventory.normal.push_back(ItemKey::FromNormalSlot(number, category));
  }
  // The bound is tested before the byte, so ten nonzero numbers end the loop at j = 10 without
  // reading past the span.
  for (std::size_t j = 0; j < Inventory::kMaxSpecial && special[j] != 0; ++j) {
    inventory.special.push_back(ItemKey::FromSpecialSlot(special[j]));
  }
  return inventory;
}

Inventory GetItemData(SaveFile& file) {
  std::array<std::uint8_t, layout::kNormalItemSlots.length> normal{};
  file.ReadInPieces(layout::kNormalItemSlots.offset, normal, kNormalSlotSize);
  std::array<std::uint8_t, layout::kSpecialItemSlots.length> special{};
  file.ReadInPieces(layout::kSpecialItemSlots.offset, special, 1);
  return DecodeItemSlots(normal, special);
}

std::string_view ListFullMessage(bool special) {
  static_assert(Inventory::kMaxNormal == 30 && Inventory::kMaxSpecial == 10,
                "the refusals name the limits");
  return special ? "特殊物品最多10个" : "普通物品最多30个";
}

namespace {

bool GoesToSpecialList(ItemKey key) { return IsSpecialItem(ItemEntryText(key)); }

}  // namespace

bool AddItem(Inventory& inventory, ItemKey key) {
  // ListFullMessage(key) repeats this test, so a refusal names the list that was full. Duplicates
  // are not looked for: the same key added twice takes two slots.
  const bool special = GoesToSpecialList(key);
  auto& list = special ? inventory.special : inventory.normal;
  if (list.size() >= (special ? Inventory::kMaxSpecial : Inventory::kMaxNormal)) return false;
  list.push_back(key);
  return true;
}

std::string_view ListFullMessage(ItemKey key) { return ListFullMessage(GoesToSpecialList(key)); }

void PutItemData(ByteWriter& file, const Inventory& inventory) {
  // Everything that can refuse comes first: a save must never stop halfway.
  if (inventory.normal.size() > Inventory::kMaxNormal) {
    throw Failure(Failure::kOverflow, std::string(ListFullMessage(false)));
  }
  if (inventory.special.size() > Inventory::kMaxSpecial) {
    throw Failure(Failure::kOverflow, std::string(ListFullMessage(true)));
  }

  const std::array<std::uint8_t, layout::kNormalItemSlots.length> normalZeros{};
  const std::array<std::uint8_t, layout::kSpecialItemSlots.length> specialZeros{};
  // The zeros must precede the slots, because the loops below write used slots only. Without them,
  // a list cut from five entries to three would still decode as five.
  file.WriteAt(layout::kNormalItemSlots.offset, normalZeros);
  file.WriteAt(layout::kSpecialItemSlots.offset, specialZeros);
  for (std::size_t i = 0; i < inventory.normal.size(); ++i) {
    const ItemKey key = inventory.normal[i];
    const std::array<std::uint8_t, kNormalSlotSize> slot{key.number, key.category};
    file.WriteAt(layout::kNormalItemSlots.offset + static_cast<std::int64_t>(i * kNormalSlotSize),
                 slot);
  }
  for (std::size_t j = 0; j < inventory.special.size(); ++j) {
    // A special slot keeps the number alone.
    file.WriteAt(layout::kSpecialItemSlots.offset + static_cast<std::int64_t>(j),
                 std::span<const std::uint8_t>(&inventory.special[j].number, 1));
  }
}

}  // namespace osv
