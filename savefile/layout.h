// The map of a save file: every region the editor reads or writes, at fixed 0-based offsets.
//
//      0  untouched (2660 bytes)
//   2660  CharacterTable: 81 records of 33 bytes, one every 36 bytes (the 3 behind each untouched)
//   5576  untouched (111)
//   5687  PartyBytes: 6 roster numbers (index + 1); a 0 ends the party
//   5693  untouched (67)
//   5760  NormalItemSlots: 30 slots of number byte + category byte; category 0 ends the list
//   5820  SpecialItemSlots: 10 number bytes of category 0x09; 0 ends the list
//   5830  untouched (4)
//   5834  MoneyField: signed 32-bit little-endian
//   5838  untouched (836)
//   6674  HeroNameField: 4 bytes of code page 936 text
//   6678  untouched to the end
//
// Nothing outside these regions is ever read or written, and a file shorter than
// kMinimumFileSize is refused before any access.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace osv::layout {

struct Region {
  std::int64_t offset;
  std::int64_t length;
  constexpr std::int64_t end() const { return offset + length; }
};

inline constexpr int kRosterSize = 81;
inline constexpr int kRecordSize = 33;
inline constexpr int kRecordStride = 36;
inline constexpr int kPartySize = 6;
inline constexpr int kNormalSlotCount = 30;
inline constexpr int kNormalSlotSize = 2;
inline constexpr int kSpecialSlotCount = 10;
inline constexpr int kNameBytes = 4;

inline constexpr Region kCharacterTable{2660, (kRosterSize * kRecordStride)};
inline constexpr Region kPartyBytes{5687, kPartySize};
inline constexpr Region kNormalItemSlots{5760, (kNormalSlotCount * kNormalSlotSize)};
inline constexpr Region kSpecialItemSlots{kNormalItemSlots.end(), kSpecialSlotCount};
inline constexpr Region kMoneyField{5834, 4};
inline constexpr Region kHeroNameField{6674, kNameBytes};

inline constexpr std::int64_t kMinimumFileSize = kHeroNameField.end();

// Offset of the record of roster index `index` (0..80).
constexpr std::int32_t RecordOffset(int index) {
  return static_cast<std::int32_t>(kCharacterTable.offset + std::int64_t{kRecordStride} * index);
}

// Whether a save may write the byte at `at`: one of a record's bytes (not the ones behind it), or
// a byte of the other regions above.
constexpr bool IsWritable(std::int64_t at) {
  if (at >= kCharacterTable.offset && at < kCharacterTable.end()) {
    return (at - kCharacterTable.offset) % kRecordStride < kRecordSize;
  }
  for (const Region region :
       {kPartyBytes, kNormalItemSlots, kSpecialItemSlots, kMoneyField, kHeroNameField}) {
    if (at >= region.offset && at < region.end()) return true;
  }
  return false;
}

static_assert(kRecordSize <= kRecordStride);
static_assert(kCharacterTable.end() == 5576);
static_assert(RecordOffset(kRosterSize - 1) + kRecordSize == 5573);
static_assert(kCharacterTable.end() <= kPartyBytes.offset);
static_assert(kPartyBytes.end() <= kNormalItemSlots.offset);
static_assert(kSpecialItemSlots.offset == 5820);
static_assert(kSpecialItemSlots.end() <= kMoneyField.offset);
static_assert(kMoneyField.end() <= kHeroNameField.offset);
static_assert(kMinimumFileSize == 6678);

}  // namespace osv::layout
