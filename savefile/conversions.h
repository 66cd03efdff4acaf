// Conversions between the numbers the save file stores and the texts the user edits.
// Numbers are doubles until they are narrowed to the width of their field; every narrowing rounds
// half to even and then checks the range. A failed conversion throws `Failure` and gives no value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "savefile/failure.h"

namespace osv {

// Reads the longest beginning of `text` that forms a number (decimal with optional sign,
// fraction and exponent, or "&H" hex); no number reads as 0. Full-width characters read as their
// ASCII forms. Throws Overflow only for a value beyond the double range.
double ParseNumber(std::string_view text);

// Whether `text` is a whole number as a script writes one: decimal digits with an optional sign,
// or "&H" and hexadecimal digits, with nothing before or after. ParseNumber reads it exactly.
bool IsWholeNumberText(std::string_view text);

std::int16_t NarrowToInt16(double number);
std::int16_t NarrowToInt16(std::int32_t value);
std::uint8_t NarrowToByte(double number);
std::uint8_t NarrowToByte(std::int32_t value);
std::int32_t NarrowToInt32(double number);

// Stored-number text (decimal digits, optional sign and surrounding blanks) to a value; an empty
// text or one that is not such a number throws NotANumber.
std::int16_t TextToInt16(std::string_view text);
std::uint8_t TextToByte(std::string_view text);

// Plain decimal text: no leading zeros or blanks, "-" directly before a negative value.
std::string NumberToText(std::int32_t value);

}  // namespace osv
