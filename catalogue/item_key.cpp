/*
 * Makes item keys from slot bytes, writes keys as bracketed text, and tells which keys a slot can
 * store without loss.
 */
#include "catalogue/item_key.h"

namespace osv {
namespace {

constexpr std::uint8_t kFirstBlockCategory = 0x10;
constexpr std::uint8_t kBlockMask = 0xF0;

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
  // ~kBlockMask leaves the low four bits: 0x20 passes, but 0x21 fails because FromNormalSlot would
  // turn it into 0x20.
  return category == kSpecialCategory || (category != 0 && (category & ~kBlockMask) == 0);
}

bool ItemKey::FitsSpecialSlot() const { return category == kSpecialCategory && number != 0; }

std::string Format2(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace osv
