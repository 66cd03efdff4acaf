// An item as the save file stores it: a category byte and a number byte. Its text, "[CCNN]",
// begins every catalogue entry; the item lists hold keys and make their texts only to show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace osv {

struct ItemKey {
  // The one category that a special slot, which stores the number alone, stands for.
  static constexpr std::uint8_t kSpecialCategory = 0x09;
  // "[" + four hexadecimal digits + "]".
  static constexpr std::size_t kTextLength = 6;

  std::uint8_t category = 0;
  std::uint8_t number = 0;

  // The key of a normal slot's bytes: a category byte of 0x01..0x0F stands for 0x09, a larger
  // one for itself without its low four bits. (A category byte of 0 ends the list.)
  static ItemKey FromNormalSlot(std::uint8_t number, std::uint8_t categoryByte);
  // The key of a special slot's number byte.
  static ItemKey FromSpecialSlot(std::uint8_t number) { return {kSpecialCategory, number}; }

  // "[" + Format2(category) + Format2(number) + "]".
  std::string Text() const;
  // Whether a normal slot holding this key reads back as this key: 0x09 or a non-zero multiple
  // of 0x10 (category 0 would end the list).
  bool FitsNormalSlot() const;
  // Whether a special slot holding this key reads back as this key: category 0x09 and a number
  // other than 0 (which would end the list).
  bool FitsSpecialSlot() const;

  friend bool operator==(const ItemKey&, const ItemKey&) = default;
};

namespace detail {

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of two hexadecimal digits, or -1.
constexpr int HexByte(char high, char low) {
  const int h = HexValue(high);
  const int l = HexValue(low);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

}  // namespace detail

// "[CCNN]" with hexadecimal digits in either case; nothing for any other text. Usable by the
// compiler, which reads the catalogue's keys.
constexpr std::optional<ItemKey> ParseItemKey(std::string_view text) {
  if (text.size() != ItemKey::kTextLength || text.front() != '[' || text.back() != ']') return {};
  const int category = detail::HexByte(text[1], text[2]);
  const int number = detail::HexByte(text[3], text[4]);
  if (category < 0 || number < 0) return {};
  return ItemKey{static_cast<std::uint8_t>(category), static_cast<std::uint8_t>(number)};
}

// Two upper-case hexadecimal digits, with a leading 0 below 0x10.
std::string Format2(std::uint8_t byte);

}  // namespace osv
