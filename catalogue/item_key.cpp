#include "catalogue/item_key.h"

namespace osv {
namespace {

constexpr std::uint8_t kFirstBlockCategory = 0x10;
constexpr std::uint8_t kBlockMask = 0xF0;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of two hexadecimal digits, or -1.
int HexByte(char high, char low) {
  const int h = HexValue(high);
  const int l = HexValue(low);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

}  // namespace

ItemKey ItemKey::FromNormalSlot(std::uint8_t number, std::uint8_t categoryByte) {
  if (categoryByte < kFirstBlockCategory) return {kSpecialCategory, number};
  return {static_cast<std::uint8_t>(categoryByte & kBlockMask), number};
}

std::string ItemKey::Text() const {
  // Appended in place: GCC 12 warns falsely (-Wrestrict) on "[" + std::string.
  std::string text = "[";
  text += Format2(category);
  text += Format2(number);
  text += ']';
  return text;
}

bool ItemKey::FitsNormalSlot() const {
  return category == kSpecialCategory || (category != 0 && (category & ~kBlockMask) == 0);
}

bool ItemKey::FitsSpecialSlot() const { return category == kSpecialCategory && number != 0; }

std::optional<ItemKey> ParseItemKey(std::string_view text) {
  if (text.size() != ItemKey::kTextLength || text.front() != '[' || text.back() != ']') return {};
  const int category = HexByte(text[1], text[2]);
  const int number = HexByte(text[3], text[4]);
  if (category < 0 || number < 0) return {};
  return ItemKey{static_cast<std::uint8_t>(category), static_cast<std::uint8_t>(number)};
}

std::string Format2(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace osv
