/*
 * Converts a character record to the texts of the sheet and back. FillSheet turns the record's
 * numbers into strings, while ComposeRecord parses those strings and lays them over a copy of the
 * record that was read. Both directions walk kSheetNumberFields with the same index arithmetic,
 * words first and attributes from kSheetWordCount on, so kWords and the table must keep one order.
 */
#include "savefile/sheet_fields.h"

#include "catalogue/catalogue.h"
#include "savefile/conversions.h"

namespace osv {
namespace {

constexpr std::array kWords{CharacterRecord::Word::Level, CharacterRecord::Word::Exp,
                            CharacterRecord::Word::LifeLeft, CharacterRecord::Word::LifeRight};
static_assert(kWords.size() == kSheetWordCount);

// The text of number field `i` of the table; the words come first, then the attributes.
template <typename Sheet>
auto& Field(Sheet& sheet, std::size_t i) {
  return sheet.*kSheetNumberFields[i].value;
}

// Relies on the attribute enumerators being consecutive from Power in the table's order. Box 6,
// for example, arrives here as 6 - 4 = 2, the third attribute row.
CharacterRecord::Attribute AttributeAt(std::size_t i) {
  return static_cast<CharacterRecord::Attribute>(
      static_cast<int>(CharacterRecord::Attribute::Power) + static_cast<int>(i));
}

}  // namespace

int SheetBoxNumber(const CharacterRecord& record, std::size_t box) {
  if (box < kWords.size()) return record.word(kWords[box]);
  return record.attribute(AttributeAt(box - kWords.size()));
}

SheetValues FillSheet(const CharacterRecord& record) {
  SheetValues sheet;
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    Field(sheet, i) = NumberToText(SheetBoxNumber(record, i));
  }
  for (std::size_t i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    Field(sheet, kSheetWordCount + i) = NumberToText(SheetBoxNumber(record, kSheetWordCount + i));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    const std::uint8_t pair = record.magicPair(row);
    sheet.magic[static_cast<std::size_t>(row)] = {NumberToText(MagicLeft(pair)),
                                                  NumberToText(MagicRight(pair))};
  }
  sheet.weaponLevel = NumberToText(record.weaponLevel());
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
      // A byte at or past the end of the gear list has no entry to select. Kept here, it survives
      // a save, because ComposeRecord writes it back while `selected` is negative.
      value.unlistedByte = armour;
    }
  }
  return sheet;
}

CharacterRecord ComposeRecord(const SheetValues& sheet, const CharacterRecord& read) {
  // Starting from a copy keeps what the sheet does not write back, such as the weapon level, which
  // FillSheet shows but nothing here parses.
  CharacterRecord record = read;
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    record.setWord(kWords[i], NarrowToInt16(ParseNumber(Field(sheet, i))));
  }
  for (std::size_t i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    record.setAttribute(AttributeAt(i),
                        NarrowToByte(ParseNumber(Field(sheet, kSheetWordCount + i))));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    // The range check applies to the composed byte only: a right number above 15 carries.
    const MagicRowValue& value = sheet.magic[static_cast<std::size_t>(row)];
    // Left 2 and right 5 give 2 * 16 + 5 = 37; left 1 and right 20 give 36, the same byte as left
    // 2 and right 4.
    record.setMagicPair(row, NarrowToByte(ParseNumber(value.left) * 16 + ParseNumber(value.right)));
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const auto& value = sheet.armour[static_cast<std::size_t>(slot)];
    const int stored =
        value.selected < 0 && value.unlistedByte >= 0 ? value.unlistedByte : value.selected;
    record.setArmour(slot, NarrowToByte(std::int32_t{stored}));
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    // Only the number is read back; the caption that FillSheet sets beside it has no effect on the
    // record.
    record.setRune(slot, TextToByte(sheet.runes[static_cast<std::size_t>(slot)].storedNumber));
  }
  return record;
}

}  // namespace osv
