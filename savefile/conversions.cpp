#include "savefile/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "savefile/utf8.h"

#ifdef __EMSCRIPTEN__
// WebAssembly's standard library has no floating-point from_chars, and its C library's strtod
// reads in long-double arithmetic, some 15 KB of the module. The browser's own reading rounds to
// the nearest double as both do.
EM_JS(double, osv_read_decimal, (const char* text, int length),
      { return Number(UTF8ToString(text, length)); });
#endif

namespace osv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a decimal number text that ParseNumber has already delimited; false when it lies
// beyond the double range (too large or too small).
bool ReadDecimal(std::string_view number, double& value) {
#ifdef __EMSCRIPTEN__
  value = osv_read_decimal(number.data(), static_cast<int>(number.size()));
  // Beyond the range as from_chars finds it: infinite, or too small to be a normal double.
  return std::isfinite(value) &&
         (value == 0 || std::fabs(value) >= std::numeric_limits<double>::min());
#else
  return std::from_chars(number.data(), number.data() + number.size(), value).ec !=
         std::errc::result_out_of_range;
#endif
}

std::string_view SkipBlanks(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return text.substr(pos);
}

// "&H" digits: up to four give the signed 16-bit value of their bits, up to eight the signed
// 32-bit value; more cannot be held by any field.
double ParseHex(std::string_view digits) {
  std::uint32_t bits = 0;
  std::size_t count = 0;
  for (; count < digits.size(); ++count) {
    const int value = HexValue(digits[count]);
    if (value < 0) break;
    if (count == 8) throw Failure::Overflow();
    bits = (bits << 4) | static_cast<std::uint32_t>(value);
  }
  if (count <= 4) return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
  return static_cast<std::int32_t>(bits);
}

std::size_t CountDigits(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - pos;
}

// Whether a decimal number that does not fit a double is too large (rather than too small,
// which reads as 0): its first significant digit stands at 10^(magnitude - 1).
bool IsTooLarge(std::string_view mantissa, long exponent) {
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  const long magnitude =
      first < point ? static_cast<long>(point - first) : -static_cast<long>(first - point - 1);
  return exponent > -magnitude;
}

double ParseDecimal(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t start = pos;
  std::size_t digits = CountDigits(text, pos);
  pos += digits;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t fraction = CountDigits(text, pos + 1);
    digits += fraction;
    pos += 1 + fraction;
  }
  if (digits == 0) return 0;
  const std::size_t mantissaEnd = pos;
  long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t expPos = pos + 1;
    if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) ++expPos;
    const std::size_t expDigits = CountDigits(text, expPos);
    if (expDigits > 0) {
      pos = expPos + expDigits;
      const std::string_view expText = text.substr(mantissaEnd + 1, pos - mantissaEnd - 1);
      const bool expNegative = expText.front() == '-';
      const std::string_view expNumber =
          expText.substr(expText.front() == '-' || expText.front() == '+');
      if (std::from_chars(expNumber.data(), expNumber.data() + expNumber.size(), exponent).ec !=
          std::errc{}) {
        exponent = std::numeric_limits<long>::max();  // astronomically long exponent
      }
      if (expNegative) exponent = -exponent;
    }
  }
  const std::string_view number = text.substr(start, pos - start);
  double value = 0;
  if (!ReadDecimal(number, value)) {
    if (IsTooLarge(text.substr(start, mantissaEnd - start), exponent)) throw Failure::Overflow();
    value = 0;
  }
  return negative ? -value : value;
}

// Round half to even, as every narrowing does before its range test.
double RoundHalfEven(double number) {
  const double floor = std::floor(number);
  const double difference = number - floor;
  if (difference < 0.5) return floor;
  if (difference > 0.5) return floor + 1;
  // Halving is exact and floor is inlined: no libm call, so osvtool need not load libm.
  return std::floor(floor / 2) * 2 == floor ? floor : floor + 1;
}

template <typename Target>
Target NarrowNumber(double number) {
  const double rounded = RoundHalfEven(number);
  if (!(rounded >= std::numeric_limits<Target>::min() &&
        rounded <= std::numeric_limits<Target>::max())) {
    throw Failure::Overflow();
  }
  return static_cast<Target>(rounded);
}

template <typename Target>
Target NarrowInteger(std::int32_t value) {
  if (value < std::numeric_limits<Target>::min() || value > std::numeric_limits<Target>::max()) {
    throw Failure::Overflow();
  }
  return static_cast<Target>(value);
}

template <typename Target>
Target TextToInteger(std::string_view text) {
  text = SkipBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || CountDigits(text, 0) != text.size()) throw Failure::NotANumber();
  std::int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    if (value > 0xFFFF) throw Failure::Overflow();  // far beyond both targets
  }
  return NarrowInteger<Target>(static_cast<std::int32_t>(negative ? -value : value));
}

}  // namespace

double ParseNumber(std::string_view input) {
  const std::string folded = FoldFullWidth(input);
  std::string_view text = SkipBlanks(folded);
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    return ParseHex(text.substr(2));
  }
  return ParseDecimal(text);
}

bool IsWholeNumberText(std::string_view text) {
  if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    text.remove_prefix(2);
    return std::all_of(text.begin(), text.end(), [](char c) { return HexValue(c) >= 0; });
  }
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && CountDigits(text, 0) == text.size();
}

std::int16_t NarrowToInt16(double number) { return NarrowNumber<std::int16_t>(number); }
std::int16_t NarrowToInt16(std::int32_t value) { return NarrowInteger<std::int16_t>(value); }
std::uint8_t NarrowToByte(double number) { return NarrowNumber<std::uint8_t>(number); }
std::uint8_t NarrowToByte(std::int32_t value) { return NarrowInteger<std::uint8_t>(value); }
std::int32_t NarrowToInt32(double number) { return NarrowNumber<std::int32_t>(number); }

std::int16_t TextToInt16(std::string_view text) { return TextToInteger<std::int16_t>(text); }
std::uint8_t TextToByte(std::string_view text) { return TextToInteger<std::uint8_t>(text); }

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

}  // namespace osv
