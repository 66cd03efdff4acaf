#include "savefile/character_record.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "savefile/conversions.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

constexpr std::array kWords{CharacterRecord::Word::Level, CharacterRecord::Word::Exp,
                            CharacterRecord::Word::LifeLeft, CharacterRecord::Word::LifeRight};
constexpr int kFirstAttributeText = 4;

CharacterRecord::Attribute AttributeAt(int i) {
  return static_cast<CharacterRecord::Attribute>(
      static_cast<int>(CharacterRecord::Attribute::Power) + i);
}

// The sheet's boxes are numbered like the window's control array, by int.
std::string& Box(SheetValues& sheet, int box) { return sheet.texts[static_cast<std::size_t>(box)]; }
const std::string& Box(const SheetValues& sheet, int box) {
  return sheet.texts[static_cast<std::size_t>(box)];
}

}  // namespace

std::int16_t CharacterRecord::word(Word field) const {
  const auto at = static_cast<std::size_t>(field);
  return static_cast<std::int16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

void CharacterRecord::setWord(Word field, std::int16_t value) {
  const auto at = static_cast<std::size_t>(field);
  const auto bits = static_cast<std::uint16_t>(value);
  bytes_[at] = static_cast<std::uint8_t>(bits);
  bytes_[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

CharacterRecord ReadRecord(SaveFile& file, std::int32_t offset) {
  const auto read = file.ReadAt(offset, layout::kRecordSize);
  CharacterRecord::Bytes bytes{};
  std::copy(read.begin(), read.end(), bytes.begin());
  return CharacterRecord(bytes);
}

void WriteRecord(SaveFile& file, std::int32_t offset, const CharacterRecord& record) {
  file.WriteAt(offset, record.bytes());
}

std::string RuneCaption(int index) {
  const auto& runes = RuneList();
  if (index >= 0 && static_cast<std::size_t>(index) < runes.size()) {
    return runes[static_cast<std::size_t>(index)];
  }
  return "[未知 " + NumberToText(index) + "]";
}

std::string UnlistedGearCaption(int byte) { return "[未知 " + NumberToText(byte) + "]"; }

SheetValues FillSheet(const CharacterRecord& record) {
  SheetValues sheet;
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    sheet.texts[i] = NumberToText(record.word(kWords[i]));
  }
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    Box(sheet, kFirstAttributeText + i) = NumberToText(record.attribute(AttributeAt(i)));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    const std::uint8_t pair = record.magicPair(row);
    Box(sheet, MagicLeftText(row)) = NumberToText(pair >> 4);
    Box(sheet, MagicRightText(row)) = NumberToText(pair & 0x0F);
  }
  sheet.texts[SheetValues::kWeaponLevelText] = NumberToText(record.weaponLevel());
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    const std::uint8_t rune = record.rune(slot);
    sheet.runes[static_cast<std::size_t>(slot)] = {RuneCaption(rune), NumberToText(rune)};
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const std::uint8_t armour = record.armour(slot);
    auto& value = sheet.armour[static_cast<std::size_t>(slot)];
    if (armour < GearList().size()) {
      value.selected = armour;
    } else {
      value.unlistedByte = armour;
    }
  }
  return sheet;
}

CharacterRecord ComposeRecord(const SheetValues& sheet, const CharacterRecord& read) {
  CharacterRecord record = read;
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    record.setWord(kWords[i], NarrowToInt16(ParseNumber(sheet.texts[i])));
  }
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    const auto& text = Box(sheet, kFirstAttributeText + i);
    record.setAttribute(AttributeAt(i), NarrowToByte(ParseNumber(text)));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    // The range check applies to the composed byte only: a right number above 15 carries.
    const double pair = ParseNumber(Box(sheet, MagicLeftText(row))) * 16 +
                        ParseNumber(Box(sheet, MagicRightText(row)));
    record.setMagicPair(row, NarrowToByte(pair));
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const auto& value = sheet.armour[static_cast<std::size_t>(slot)];
    const int stored = value.selected < 0 && value.unlistedByte >= 0 ? value.unlistedByte
                                                                     : value.selected;
    record.setArmour(slot, NarrowToByte(std::int32_t{stored}));
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    record.setRune(slot, TextToByte(sheet.runes[static_cast<std::size_t>(slot)].storedNumber));
  }
  return record;
}

}  // namespace osv
