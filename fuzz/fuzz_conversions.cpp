// The number conversions on arbitrary input. The input is the text the user typed; its first
// bytes, taken as a double and as integers, also feed the narrowings directly, so that values no
// text produces (NaN, infinities, subnormals) are covered too.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/item_key.h"
#include "fuzz/fuzz_check.h"
#include "savefile/conversions.h"

namespace {

using osv::Failure;
using osv::fuzz::Attempt;

// Seventeen significant digits are enough to tell any two doubles apart, so a reported value can
// be typed back in to repeat a failure.
std::string Show(double number) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", number);
  return text;
}

// The reference for every narrowing: nearbyint rounds half to even in the default rounding mode.
template <typename Target>
void CheckNarrowing(double number, Target (*narrow)(double), const char* name) {
  // Rounding comes before the range test, so the limits apply to the rounded value. For a 16-bit
  // target 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768 and must overflow. For a
  // byte, -0.5 becomes -0, which fits as 0.
  const double rounded = std::nearbyint(number);
  // Compared as doubles, before any cast: converting a double that is out of range to an integer
  // type is undefined behaviour.
  const bool fits = rounded >= std::numeric_limits<Target>::min() &&
                    rounded <= std::numeric_limits<Target>::max();  // false for NaN
  const auto outcome = Attempt([&] { return narrow(number); });
  // A lambda, and called only inside the macro's failing branch, so passing runs build no text.
  const auto detail = [&] { return std::string(name) + "(" + Show(number) + ")"; };
  if (fits) {
    OSV_REQUIRE(outcome.value.has_value(), "a narrowing in range returns a value", detail());
    OSV_REQUIRE(*outcome.value == static_cast<Target>(rounded),
                "a narrowing returns the half-even rounding of its input", detail());
  } else {
    OSV_REQUIRE(outcome.failure == Failure::kOverflow, "a narrowing out of range throws Overflow",
                detail());
  }
}

// The explicit template argument fixes the parameter type as double, which also selects the double
// overload where a narrowing has one for integers as well.
void CheckNarrowings(double number) {
  CheckNarrowing<std::int16_t>(number, &osv::NarrowToInt16, "NarrowToInt16");
  CheckNarrowing<std::uint8_t>(number, &osv::NarrowToByte, "NarrowToByte");
  CheckNarrowing<std::int32_t>(number, &osv::NarrowToInt32, "NarrowToInt32");
}

// The counterpart for integer input, where nothing is rounded: 40000 must overflow as a 16-bit
// value and 255 must pass as a byte.
template <typename Target>
void CheckIntegerNarrowing(std::int32_t value, Target (*narrow)(std::int32_t), const char* name) {
  const bool fits =
      value >= std::numeric_limits<Target>::min() && value <= std::numeric_limits<Target>::max();
  const auto outcome = Attempt([&] { return narrow(value); });
  const auto detail = [&] { return std::string(name) + "(" + std::to_string(value) + ")"; };
  if (fits) {
    // Compares the optional itself, so a call that threw, and left it empty, fails this check too.
    OSV_REQUIRE(outcome.value == static_cast<Target>(value),
                "an integer in range narrows unchanged", detail());
  } else {
    OSV_REQUIRE(outcome.failure == Failure::kOverflow, "an integer out of range throws Overflow",
                detail());
  }
}

// Only space and tab count. A line break is not a blank, so it ends a number or makes a
// stored-number text invalid.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Gives 0 when `at` is at or past the end, so callers may pass the position just after a sign or a
// decimal point without testing it first.
std::size_t CountWhile(std::string_view text, std::size_t at, bool (*accept)(char)) {
  std::size_t end = at;
  while (end < text.size() && accept(text[end])) ++end;
  return end - at;
}

// The text with full-width forms as a Chinese input method types them (U+FF01..U+FF5E, and
// U+3000 for the blank) replaced by their ASCII forms, matched here by their UTF-8 bytes.
std::string FoldFullWidth(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // The length test comes first so that the later bytes are read only when they exist. A
    // sequence cut off at the end of the input falls through to the last branch.
    if (i + 2 < text.size() && at(0) == 0xEF && at(1) == 0xBC && at(2) >= 0x81 && at(2) <= 0xBF) {
      // For example EF BC 91, the full-width 1, gives 0x91 - 0x81 + 0x21 = 0x31, which is "1".
      out += static_cast<char>(at(2) - 0x81 + '!');  // U+FF01..U+FF3F: "!".."_"
      i += 3;
    } else if (i + 2 < text.size() && at(0) == 0xEF && at(1) == 0xBD && at(2) >= 0x80 &&
               at(2) <= 0x9E) {
      out += static_cast<char>(at(2) - 0x80 + '`');  // U+FF40..U+FF5E: "`".."~"
      i += 3;
    } else if (i + 2 < text.size() && at(0) == 0xE3 && at(1) == 0x80 && at(2) == 0x80) {
      out += ' ';  // U+3000
      i += 3;
    } else {
      // Everything else is copied byte by byte, malformed UTF-8 included, so arbitrary input
      // passes through unchanged.
      out += text[i++];
    }
  }
  return out;
}

// What ParseNumber must read, worked out independently: the value, or nothing for Overflow.
// Decimal numbers are read by strtod from exactly the characters that form the number.
std::optional<double> ExpectedNumber(std::string_view typed) {
  // Kept in a named string because `text` is a view into it and is used until the function
  // returns.
  const std::string folded = FoldFullWidth(typed);
  std::string_view text = folded;
  text.remove_prefix(CountWhile(text, 0, IsBlank));
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    const std::size_t digits = CountWhile(text, 2, IsHexDigit);
    // Digits are counted as typed, leading zeros included, so nine digits overflow even if the
    // first is 0.
    if (digits > 8) return std::nullopt;
    const std::string hex(text.substr(2, digits));
    // The prefix alone reads as 0. It is handled apart because std::stoul throws on an empty
    // string.
    const auto bits = digits == 0 ? 0ul : std::stoul(hex, nullptr, 16);
    // Up to four digits are a 16-bit pattern, up to eight a 32-bit one, both signed.
    if (digits <= 4) return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    // The digit count, not the value, picks the width: &HFFFF is -1, but &H0FFFF has five digits
    // and is 65535.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  }
  // `at` marks the end of the number found so far, while `digits` counts digits on both sides of
  // the point. Both "5." and ".5" therefore count as numbers, with one digit each.
  std::size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  std::size_t digits = CountWhile(text, at, IsDigit);
  at += digits;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = CountWhile(text, at + 1, IsDigit);
    digits += fraction;
    at += 1 + fraction;
  }
  // Covers empty text, a lone sign or point, and text that starts with anything else: these read
  // as 0 and are not errors.
  if (digits == 0) return 0.0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponentDigits = CountWhile(text, exponent, IsDigit);
    // The exponent is taken only if at least one digit follows it, so "2e+" reads as 2 and the
    // rest is ignored.
    if (exponentDigits > 0) at = exponent + exponentDigits;
  }
  // Cutting the text here keeps strtod from accepting forms of its own: "0x10" is reduced to "0",
  // and "inf" has already returned 0.
  const std::string number(text.substr(0, at));
  // strtod sets errno on a range error but does not clear it on success, so an old value would be
  // mistaken for a new one.
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  // ERANGE can also report a result that is too small, so infinity is tested as well: "1e999" is
  // an overflow, while "1e-999" keeps the tiny or zero result.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

void CheckParseNumber(std::string_view text) {
  const auto outcome = Attempt([&] { return osv::ParseNumber(text); });
  const auto detail = [&] { return "ParseNumber(" + osv::fuzz::Hex(text) + ")"; };
  const std::optional<double> expected = ExpectedNumber(text);
  if (!outcome.value) {
    OSV_REQUIRE(outcome.failure == Failure::kOverflow, "ParseNumber throws only Overflow",
                detail());
    // Dereferencing `expected` in the detail is sound because the macro evaluates it only when the
    // property fails, which is when a value is present.
    OSV_REQUIRE(!expected, "ParseNumber throws Overflow only beyond the double range",
                detail() + " expected " + Show(*expected));
    return;
  }
  OSV_REQUIRE(std::isfinite(*outcome.value), "ParseNumber gives a finite number", detail());
  // A value too small for a double may read as 0 rather than as the nearest subnormal.
  const bool underflow = expected && std::fabs(*expected) < std::numeric_limits<double>::min();
  OSV_REQUIRE(expected && (*outcome.value == *expected || (underflow && *outcome.value == 0)),
              "ParseNumber reads the longest beginning that forms a number",
              detail() + " gave " + Show(*outcome.value) + ", expected " +
                  (expected ? Show(*expected) : std::string("Overflow")));
  // Reached only with a finite number that matched the reference, so the narrowings are also tried
  // on values that text really produces.
  CheckNarrowings(*outcome.value);
}

// What a stored-number text must give: blanks, an optional sign, decimal digits, blanks.
// Returns the failure number expected, or 0 with the value in `value`.
int ExpectedTextValue(std::string_view text, std::int64_t low, std::int64_t high,
                      std::int64_t& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Blank text and a lone sign end here. Unlike in ParseNumber's reference, they are errors and
  // not 0.
  if (text.empty()) return Failure::kNotANumber;
  for (const char c : text) {
    // Every character is checked before the size is considered, so "9999999x" is NotANumber and
    // not Overflow. A blank after the sign, as in "- 5", is refused here too.
    if (c < '0' || c > '9') return Failure::kNotANumber;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // Leading zeros are already gone, so "0000012" is still 12. The limit also keeps the sum below
  // from outgrowing its 64 bits.
  if (text.size() > 6) return Failure::kOverflow;  // beyond any 16-bit value
  value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  if (negative) value = -value;
  // The sign is applied before the range test: "-1" overflows a byte, whereas "-0" is 0 and fits.
  return value >= low && value <= high ? 0 : Failure::kOverflow;
}

template <typename Target>
void CheckTextToInteger(std::string_view text, Target (*convert)(std::string_view),
                        const char* name) {
  std::int64_t expected = 0;
  const int expectedFailure = ExpectedTextValue(text, std::numeric_limits<Target>::min(),
                                                std::numeric_limits<Target>::max(), expected);
  const auto outcome = Attempt([&] { return convert(text); });
  const auto detail = [&] { return std::string(name) + "(" + osv::fuzz::Hex(text) + ")"; };
  OSV_REQUIRE(outcome.value || outcome.failure == Failure::kOverflow ||
                  outcome.failure == Failure::kNotANumber,
              "a stored-number text throws only Overflow or NotANumber", detail());
  // Both numbers are 0 on success, so this one comparison catches a missing failure, an unexpected
  // one and one of the wrong kind.
  OSV_REQUIRE(outcome.failure == expectedFailure,
              "a stored-number text fails exactly when it should",
              detail() + " threw " + std::to_string(outcome.failure) + ", expected " +
                  std::to_string(expectedFailure));
  if (outcome.value) {
    OSV_REQUIRE(*outcome.value == expected, "a stored-number text gives its value", detail());
  }
}

void CheckNumberToText(std::int32_t value) {
  const std::string text = osv::NumberToText(value);
  const auto detail = [&] {
    return "NumberToText(" + std::to_string(value) + ") = \"" + text + "\"";
  };
  const std::string_view digits = std::string_view(text).substr(value < 0 ? 1 : 0);
  // The test for empty digits comes first because the calls to front() need a character. Together
  // the conditions refuse padded zeros such as "007" and a sign that disagrees with the value.
  OSV_REQUIRE(!digits.empty() && (digits == "0" || digits.front() != '0') &&
                  (value >= 0) == (text.front() != '-'),
              "NumberToText writes plain decimal text", detail());
  for (const char c : digits)
    OSV_REQUIRE(c >= '0' && c <= '9', "NumberToText writes digits", detail());
  // Every 32-bit integer is exact as a double, so plain equality is the right comparison.
  OSV_REQUIRE(osv::ParseNumber(text) == value, "ParseNumber reads NumberToText back", detail());
  // The narrower readers are asked only for values they can hold; beyond that range they are
  // expected to throw.
  if (value >= std::numeric_limits<std::int16_t>::min() &&
      value <= std::numeric_limits<std::int16_t>::max()) {
    OSV_REQUIRE(osv::TextToInt16(text) == value, "TextToInt16 reads NumberToText back", detail());
  }
  if (value >= 0 && value <= 0xFF) {
    OSV_REQUIRE(osv::TextToByte(text) == value, "TextToByte reads NumberToText back", detail());
  }
}

void CheckFormat2(std::uint8_t byte) {
  const std::string text = osv::Format2(byte);
  const auto detail = [&] { return "Format2(" + std::to_string(byte) + ") = \"" + text + "\""; };
  OSV_REQUIRE(text.size() == 2, "Format2 writes two digits", detail());
  for (const char c : text) {
    OSV_REQUIRE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), "Format2 writes upper-case hex",
                detail());
  }
  // Two digits fall under the 16-bit rule, where the top bit stays clear, so "&HFF" reads back as
  // 255 and not as -1.
  OSV_REQUIRE(osv::ParseNumber("&H" + text) == byte, "\"&H\" + Format2 reads back as the byte",
              detail());
}

// Copies the bytes because the input need not be aligned for T. The caller must have checked that
// sizeof(T) bytes are there.
template <typename T>
T Take(const std::uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

// Each check reads from the start of the same input, so one input exercises text and binary forms
// together. The size tests guard the reads in Take and data[0]; an empty input still runs the text
// checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParseNumber(text);
  CheckTextToInteger<std::int16_t>(text, &osv::TextToInt16, "TextToInt16");
  CheckTextToInteger<std::uint8_t>(text, &osv::TextToByte, "TextToByte");
  if (size >= sizeof(double)) CheckNarrowings(Take<double>(data));
  if (size >= sizeof(std::int32_t)) {
    const auto value = Take<std::int32_t>(data);
    CheckIntegerNarrowing<std::int16_t>(value, &osv::NarrowToInt16, "NarrowToInt16");
    CheckIntegerNarrowing<std::uint8_t>(value, &osv::NarrowToByte, "NarrowToByte");
    CheckNumberToText(value);
  }
  // Two bytes as a signed number always lie in the 16-bit range, so the TextToInt16 round trip
  // runs for each such input; few random 32-bit values would reach it.
  if (size >= sizeof(std::int16_t)) CheckNumberToText(Take<std::int16_t>(data));
  if (size >= 1) {
    // A single byte is always between 0 and 255, which makes sure that the TextToByte round trip
    // runs as well.
    CheckNumberToText(data[0]);
    CheckFormat2(data[0]);
  }
  return 0;
}
