// The names under which osvtool shows and takes the character sheet's values: option names,
// JSON keys and the sheet's captions.
#pragma once

#include <array>
#include <string_view>

#include "savefile/character_record.h"

namespace osv::cli {

enum class Range { Int16, Byte };

struct SheetNumberField {
  std::string SheetValues::* value;
  std::string_view option;
  std::string_view key;
  std::string_view caption;
  Range range;
};

// The eleven boxes that hold one number each: the four words, then the seven attributes.
inline constexpr std::array<SheetNumberField, 11> kNumberFields{{
    {&SheetValues::level, "level", "level", "等级", Range::Int16},
    {&SheetValues::exp, "exp", "exp", "EXP", Range::Int16},
    {&SheetValues::lifeLeft, "life-left", "life_left", "生命(左)", Range::Int16},
    {&SheetValues::lifeRight, "life-right", "life_right", "生命(右)", Range::Int16},
    {&SheetValues::power, "power", "power", "力", Range::Byte},
    {&SheetValues::magicPower, "magic-power", "magic_power", "魔", Range::Byte},
    {&SheetValues::defence, "defence", "defence", "守", Range::Byte},
    {&SheetValues::magicDefence, "magic-defence", "magic_defence", "魔守", Range::Byte},
    {&SheetValues::skill, "skill", "skill", "技", Range::Byte},
    {&SheetValues::speed, "speed", "speed", "速", Range::Byte},
    {&SheetValues::luck, "luck", "luck", "运", Range::Byte},
}};
static_assert(kNumberFields.size() == kSheetWords.size() + kSheetAttributes.size());
// Row i is the sheet's number box i (SheetBoxNumber).
static_assert([] {
  for (std::size_t i = 0; i < kNumberFields.size(); ++i) {
    const auto box =
        i < kSheetWords.size() ? kSheetWords[i] : kSheetAttributes[i - kSheetWords.size()];
    if (kNumberFields[i].value != box) return false;
  }
  return true;
}());

inline constexpr std::array<std::string_view, CharacterRecord::kRuneSlots> kRuneSlotKeys{
    "weapon", "head", "right", "left"};
inline constexpr std::array<std::string_view, CharacterRecord::kRuneSlots> kRuneSlotCaptions{
    "武器纹章", "头部纹章", "右手纹章", "左手纹章"};
inline constexpr std::array<std::string_view, CharacterRecord::kArmourSlots> kArmourSlotKeys{
    "helmet", "body", "shield"};
inline constexpr std::array<std::string_view, CharacterRecord::kArmourSlots> kArmourSlotCaptions{
    "头盔", "铠甲", "盾"};

inline constexpr std::string_view kInt16RangeText = "-32768..32767";
inline constexpr std::string_view kByteRangeText = "0..255";
inline constexpr std::string_view kInt32RangeText = "-2147483648..2147483647";

constexpr std::string_view RangeText(Range range) {
  return range == Range::Int16 ? kInt16RangeText : kByteRangeText;
}

}  // namespace osv::cli
