// One roster character's 33-byte record and its two conversions to and from the character
// sheet's displayed values. Bytes the sheet does not show (the weapon level and the six tail
// bytes) travel through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "savefile/layout.h"

namespace osv {

class ByteWriter;
class SaveFile;

class CharacterRecord {
 public:
  using Bytes = std::array<std::uint8_t, layout::kRecordSize>;

  // Offsets of the fields within the record.
  enum class Word { Level = 0, Exp = 2, LifeLeft = 4, LifeRight = 6 };
  enum class Attribute { Power = 12, MagicPower, Defence, MagicDefence, Skill, Speed, Luck };
  static constexpr int kMagicPairOffset = 8;  // four rows, before the attributes
  static constexpr int kWeaponLevelOffset = 19;
  static constexpr int kRuneOffset = 20;    // weapon, head, right hand, left hand
  static constexpr int kArmourOffset = 24;  // helmet, body armour, shield
  static constexpr int kTailOffset = 27;
  static constexpr int kTailSize = 6;
  static constexpr int kMagicRows = 4;
  static constexpr int kAttributeCount = 7;
  static constexpr int kRuneSlots = 4;
  static constexpr int kArmourSlots = 3;
  static_assert(kTailOffset + kTailSize == layout::kRecordSize);

  CharacterRecord() = default;
  explicit CharacterRecord(const Bytes& bytes) : bytes_(bytes) {}
  const Bytes& bytes() const { return bytes_; }

  std::int16_t word(Word field) const;
  void setWord(Word field, std::int16_t value);
  std::uint8_t attribute(Attribute field) const { return bytes_[static_cast<std::size_t>(field)]; }
  void setAttribute(Attribute field, std::uint8_t value) {
    bytes_[static_cast<std::size_t>(field)] = value;
  }
  std::uint8_t magicPair(int row) const { return bytes_[At(kMagicPairOffset, row)]; }
  void setMagicPair(int row, std::uint8_t value) { bytes_[At(kMagicPairOffset, row)] = value; }
  std::uint8_t weaponLevel() const { return bytes_[kWeaponLevelOffset]; }
  std::uint8_t rune(int slot) const { return bytes_[At(kRuneOffset, slot)]; }
  void setRune(int slot, std::uint8_t value) { bytes_[At(kRuneOffset, slot)] = value; }
  std::uint8_t armour(int slot) const { return bytes_[At(kArmourOffset, slot)]; }
  void setArmour(int slot, std::uint8_t value) { bytes_[At(kArmourOffset, slot)] = value; }

 private:
  static constexpr std::size_t At(int offset, int index) {
    return static_cast<std::size_t>(offset + index);
  }

  Bytes bytes_{};
};

// The record of the character whose record begins at `offset`.
CharacterRecord ReadRecord(SaveFile& file, std::int32_t offset);
void WriteRecord(ByteWriter& file, std::int32_t offset, const CharacterRecord& record);

// A rune slot as the sheet shows it: the rune's name and its stored number as decimal text.
struct RuneSlotValue {
  std::string caption;
  std::string storedNumber;
};

// An armour slot as the sheet shows it: the chosen gear index, or -1 with the stored byte kept
// when the byte names no gear entry (88..255), so that it is written back unchanged.
struct ArmourSlotValue {
  int selected = -1;
  int unlistedByte = -1;
};

// The two numbers a magic row shows: its byte's high and low four bits.
struct MagicRowValue {
  std::string left;
  std::string right;
};

// The two numbers a magic row's byte shows: its high and low four bits.
constexpr int MagicLeft(std::uint8_t pair) { return pair >> 4; }
constexpr int MagicRight(std::uint8_t pair) { return pair & 0x0F; }

// The character sheet's displayed values, as texts the player may edit: the four words, the seven
// attributes, the four magic rows, the weapon level (shown only), the four rune slots and the
// three armour combos.
struct SheetValues {
  std::string level;
  std::string exp;
  std::string lifeLeft;
  std::string lifeRight;
  std::string power;
  std::string magicPower;
  std::string defence;
  std::string magicDefence;
  std::string skill;
  std::string speed;
  std::string luck;
  std::array<MagicRowValue, CharacterRecord::kMagicRows> magic;
  std::string weaponLevel;
  std::array<RuneSlotValue, CharacterRecord::kRuneSlots> runes;
  std::array<ArmourSlotValue, CharacterRecord::kArmourSlots> armour;
};

// The caption of rune index `index`: its RuneList name, or a mark that it is unknown.
std::string RuneCaption(int index);
// The caption of an armour byte without a gear entry.
std::string UnlistedGearCaption(int byte);
}  // namespace osv
