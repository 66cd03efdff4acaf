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
    {&SheetValues::level, "level", "level", kLevelCaption, Range::Int16},
    {&SheetValues::exp, "exp", "exp", kExpCaption, Range::Int16},
    {&SheetValues::lifeLeft, "life-left", "life_left", "生命(左)", Range::Int16},
    {&SheetValues::lifeRight, "life-right", "life_right", "生命(右)", Range::Int16},
    {&SheetValues::power, "power", "power", kAttributeCaptions[0], Range::Byte},
    {&SheetValues::magicPower, "magic-power", "magic_power", kAttributeCaptions[1], Range::Byte},
    {&SheetValues::defence, "defence", "defence", kAttributeCaptions[2], Range::Byte},
    {&SheetValues::magicDefence, "magic-defence", "magic_defence", kAttributeCaptions[3], Range::Byte},
    {&SheetValues::skill, "skill", "skill", kAttributeCaptions[4], Range::Byte},
    {&SheetValues::speed, "speed", "speed", kAttributeCaptions[5], Range::Byte},
    {&SheetValues::luck, "luck", "luck", kAttributeCaptions[6], Range::Byte},
}};
static_assert(kNumberFields.size() == kSheetWords.size() + kSheetAttributes.size());

inline constexpr std::array<std::string_view, CharacterRecord::kRuneSlots> kRuneSlotKeys{
    "weapon", "head", "right", "left"};
inline constexpr std::array<std::string_view, CharacterRecord::kArmourSlots> kArmourSlotKeys{
    "helmet", "body", "shield"};

inline constexpr std::string_view kInt16RangeText = "-32768..32767";
inline constexpr std::string_view kByteRangeText = "0..255";
inline constexpr std::string_view kInt32RangeText = "-2147483648..2147483647";

constexpr std::string_view RangeText(Range range) {
  return range == Range::Int16 ? kInt16RangeText : kByteRangeText;
}

}  // namespace osv::cli
