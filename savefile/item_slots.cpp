#include "savefile/item_slots.h"

#include <array>
#include <span>

#include "catalogue/catalogue.h"
#include "savefile/conversions.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

// Every key read from a file has category 0x09 or a multiple of 0x10.
constexpr std::uint8_t kSpecialCategory = 0x09;
constexpr std::uint8_t kFirstBlockCategory = 0x10;
constexpr std::uint8_t kBlockMask = 0xF0;

constexpr std::size_t kKeyLength = 6;
// Where the key's digits stand: four of category and number, the last two the number's.
constexpr std::size_t kSlotDigitsAt = 1;
constexpr std::size_t kNumberDigitsAt = 3;
constexpr std::size_t kNormalSlotSize = layout::kNormalSlotSize;

std::string EntryText(const std::string& key) {
  const int index = FindItem(key);
  if (index < 0) return key + std::string(UnrecognisedMark);
  return ItemCatalogue()[static_cast<std::size_t>(index)];
}

std::uint8_t KeyCategory(std::uint8_t categoryByte) {
  if (categoryByte < kFirstBlockCategory) return kSpecialCategory;
  return static_cast<std::uint8_t>(categoryByte & kBlockMask);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only an entry led by "[" + four hex digits + "]" can be read back into its exact bytes.
bool BeginsWithKey(std::string_view text) {
  if (text.size() < kKeyLength || text.front() != '[' || text[kKeyLength - 1] != ']') return false;
  for (std::size_t i = kSlotDigitsAt; i < kKeyLength - 1; ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  return true;
}

void RequireKeys(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    if (!BeginsWithKey(entry)) {
      throw Failure(Failure::kNotANumber, "物品\"" + entry + "\"不以物品编号开头, 无法保存");
    }
  }
}

double ReadHexDigits(const std::string& entry, std::size_t first, std::size_t count) {
  return ParseNumber("&H" + entry.substr(first, count));
}

}  // namespace

std::string ItemKey(std::uint8_t category, std::uint8_t number) {
  return "[" + Format2(category) + Format2(number) + "]";
}

Inventory GetItemData(SaveFile& file) {
  Inventory inventory;
  bool ended = false;
  for (std::size_t i = 0; i < Inventory::kMaxNormal; ++i) {
    const auto slot = i == 0 ? file.ReadAt(layout::kNormalItemSlots.offset, kNormalSlotSize)
                             : file.ReadNext(kNormalSlotSize);
    const std::uint8_t number = slot[0];
    const std::uint8_t category = slot[1];
    ended = ended || category == 0;
    if (!ended) inventory.normal.push_back(EntryText(ItemKey(KeyCategory(category), number)));
  }
  ended = false;
  for (std::size_t j = 0; j < Inventory::kMaxSpecial; ++j) {
    const auto slot = j == 0 ? file.ReadAt(layout::kSpecialItemSlots.offset, 1) : file.ReadNext(1);
    ended = ended || slot[0] == 0;
    if (!ended) inventory.special.push_back(EntryText(ItemKey(kSpecialCategory, slot[0])));
  }
  return inventory;
}

std::string_view ListFullMessage(bool special) {
  static_assert(Inventory::kMaxNormal == 30 && Inventory::kMaxSpecial == 10,
                "the refusals name the limits");
  return special ? "特殊物品最多10个" : "普通物品最多30个";
}

bool AddItem(Inventory& inventory, const std::string& entry) {
  const bool special = IsSpecialItem(entry);
  auto& list = special ? inventory.special : inventory.normal;
  if (list.size() >= (special ? Inventory::kMaxSpecial : Inventory::kMaxNormal)) return false;
  list.push_back(entry);
  return true;
}

void PutItemData(ByteWriter& file, const Inventory& inventory) {
  // Everything that can refuse comes first: a save must never stop halfway.
  if (inventory.normal.size() > Inventory::kMaxNormal) {
    throw Failure(Failure::kOverflow, std::string(ListFullMessage(false)));
  }
  if (inventory.special.size() > Inventory::kMaxSpecial) {
    throw Failure(Failure::kOverflow, std::string(ListFullMessage(true)));
  }
  RequireKeys(inventory.normal);
  RequireKeys(inventory.special);

  std::vector<std::array<std::uint8_t, kNormalSlotSize>> normal;
  for (const std::string& entry : inventory.normal) {
    // Four digits give the slot's 16-bit pattern, so the narrowing cannot fail.
    const auto value =
        static_cast<std::uint16_t>(NarrowToInt16(ReadHexDigits(entry, kSlotDigitsAt, 4)));
    normal.push_back({static_cast<std::uint8_t>(value & 0xFF),  // number byte
                      static_cast<std::uint8_t>(value >> 8)});   // category byte
  }
  std::vector<std::uint8_t> special;
  for (const std::string& entry : inventory.special) {
    special.push_back(NarrowToByte(ReadHexDigits(entry, kNumberDigitsAt, 2)));
  }

  const std::array<std::uint8_t, layout::kNormalItemSlots.length> normalZeros{};
  const std::array<std::uint8_t, layout::kSpecialItemSlots.length> specialZeros{};
  file.WriteAt(layout::kNormalItemSlots.offset, normalZeros);
  file.WriteAt(layout::kSpecialItemSlots.offset, specialZeros);
  for (std::size_t i = 0; i < normal.size(); ++i) {
    file.WriteAt(layout::kNormalItemSlots.offset + static_cast<std::int64_t>(i * kNormalSlotSize),
                 normal[i]);
  }
  for (std::size_t j = 0; j < special.size(); ++j) {
    file.WriteAt(layout::kSpecialItemSlots.offset + static_cast<std::int64_t>(j),
                 std::span<const std::uint8_t>(&special[j], 1));
  }
}

}  // namespace osv
