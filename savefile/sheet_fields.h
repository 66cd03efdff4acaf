// The character sheet's fields in one table: which SheetValues member holds each, the window box
// that shows it, its caption, the names osvtool and the page take it by, and the range its text
// must fit. The four words come first, then the seven attributes, both in record order.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "savefile/character_record.h"

namespace osv {

enum class FieldRange { Int16, Byte };

struct SheetNumberField {
  std::string SheetValues::*value;
  int box;                   // index of the main window's Text1 box
  std::string_view caption;  // as osvtool shows it
  std::string_view key;      // JSON key
  std::string_view option;   // osvtool option name, without "--"
  FieldRange range;
};

inline constexpr std::size_t kSheetWordCount = 4;
inline constexpr std::array<SheetNumberField, kSheetWordCount + CharacterRecord::kAttributeCount>
    kSheetNumberFields{{
        {&SheetValues::level, 0, "等级", "level", "level", FieldRange::Int16},
        {&SheetValues::exp, 1, "EXP", "exp", "exp", FieldRange::Int16},
        {&SheetValues::lifeLeft, 2, "生命(左)", "life_left", "life-left", FieldRange::Int16},
        {&SheetValues::lifeRight, 3, "生命(右)", "life_right", "life-right", FieldRange::Int16},
        {&SheetValues::power, 4, "力", "power", "power", FieldRange::Byte},
        {&SheetValues::magicPower, 5, "魔", "magic_power", "magic-power", FieldRange::Byte},
        {&SheetValues::defence, 6, "守", "defence", "defence", FieldRange::Byte},
        {&SheetValues::magicDefence, 7, "魔守", "magic_defence", "magic-defence", FieldRange::Byte},
        {&SheetValues::skill, 8, "技", "skill", "skill", FieldRange::Byte},
        {&SheetValues::speed, 9, "速", "speed", "speed", FieldRange::Byte},
        {&SheetValues::luck, 10, "运", "luck", "luck", FieldRange::Byte},
    }};

// The caption of the number field held in `value`.
constexpr std::string_view SheetCaption(std::string SheetValues::*value) {
  for (const SheetNumberField& field : kSheetNumberFields) {
    if (field.value == value) return field.caption;
  }
  return {};
}

// The boxes after the number fields: the magic rows' left numbers, their right numbers, and the
// weapon level, which is shown only.
inline constexpr int kMagicLeftBox = static_cast<int>(kSheetNumberFields.size());
inline constexpr int kMagicRightBox = kMagicLeftBox + CharacterRecord::kMagicRows;
inline constexpr int kWeaponLevelBox = kMagicRightBox + CharacterRecord::kMagicRows;
inline constexpr int kSheetBoxCount = kWeaponLevelBox + 1;
inline constexpr std::string_view kMagicKey = "magic";
inline constexpr std::string_view kMagicCaption = "魔法";
inline constexpr std::string_view kWeaponLevelCaption = "武器等级";
inline constexpr std::string_view kWeaponLevelKey = "weapon_level";

inline constexpr std::array<std::string_view, CharacterRecord::kRuneSlots> kRuneSlotKeys{
    "weapon", "head", "right", "left"};
inline constexpr std::array<std::string_view, CharacterRecord::kRuneSlots> kRuneSlotCaptions{
    "武器纹章", "头部纹章", "右手纹章", "左手纹章"};
inline constexpr std::array<std::string_view, CharacterRecord::kArmourSlots> kArmourSlotKeys{
    "helmet", "body", "shield"};
inline constexpr std::array<std::string_view, CharacterRecord::kArmourSlots> kArmourSlotCaptions{
    "头盔", "铠甲", "盾"};

// The text of the sheet that box `box` (0 .. kSheetBoxCount - 1) shows.
template <typename Sheet>
auto& SheetBoxValue(Sheet& sheet, int box) {
  if (box < kMagicLeftBox) return sheet.*kSheetNumberFields[static_cast<std::size_t>(box)].value;
  if (box < kMagicRightBox) return sheet.magic[static_cast<std::size_t>(box - kMagicLeftBox)].left;
  if (box < kWeaponLevelBox) {
    return sheet.magic[static_cast<std::size_t>(box - kMagicRightBox)].right;
  }
  return sheet.weaponLevel;
}

constexpr bool BoxesInTableOrder() {
  for (std::size_t i = 0; i < kSheetNumberFields.size(); ++i) {
    if (kSheetNumberFields[i].box != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(BoxesInTableOrder());

// The number that the sheet's number box `box` shows: 0..3 the four words, 4..10 the seven
// attributes, as kSheetNumberFields lists them.
int SheetBoxNumber(const CharacterRecord& record, std::size_t box);

SheetValues FillSheet(const CharacterRecord& record);

// Composes `read` overlaid with the sheet's values, field after field: the four words, the seven
// attributes, the four magic pairs, the three armour slots, the four rune slots. Throws Failure
// at the first value that does not convert; `read` is never changed.
CharacterRecord ComposeRecord(const SheetValues& sheet, const CharacterRecord& read);

}  // namespace osv
