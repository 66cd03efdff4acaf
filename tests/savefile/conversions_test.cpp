/*
 * Checks how text is read as a number, how numbers narrow to byte, 16-bit and 32-bit integers, and
 * how integers become decimal or hex text, from tables of inputs with exact results. Conversions
 * that can fail mostly run through Attempt, which turns a returned value or a thrown Failure into
 * one Outcome, so a table column can hold either. Later tests chain the conversions, feeding the
 * text made by NumberToText and Format2 back through the readers. One test changes the
 * process-wide locale, and LocaleGuard puts it back for the tests that follow.
 */
#include "savefile/conversions.h"

#include "catalogue/item_key.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <locale>
#include <ostream>
#include <stdexcept>
#include <string>

#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::FailureNumber;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// What a conversion gave: a value, or the number of the failure it threw.
struct Outcome {
  // 0 means that nothing was thrown. On a failure `value` stays 0, because equality compares both
  // fields.
  int failure = 0;
  std::int64_t value = 0;
  bool operator==(const Outcome&) const = default;
  // GoogleTest finds this by argument-dependent lookup, so a mismatch prints as "failure 6" or
  // "value 256" and not as raw bytes.
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    if (o.failure != 0) {
      *os << "failure " << o.failure;
    } else {
      *os << "value " << o.value;
    }
  }
};

Outcome Value(std::int64_t value) { return {0, value}; }
const Outcome kOverflow{Failure::kOverflow, 0};
const Outcome kNotANumber{Failure::kNotANumber, 0};

// Takes any callable whose result fits 64 bits, so the byte, 16-bit and 32-bit results all compare
// without loss. Only Failure is caught: another exception type escapes and fails the test.
template <typename Convert>
Outcome Attempt(Convert&& convert) {
  try {
    return Value(convert());
  } catch (const Failure& failure) {
    return {failure.number(), 0};
  }
}

// The numbers are literals here because the tables below use the named constants and would follow
// a renumbering without complaint.
TEST(Failure, KindsCarryNumberAndDescription) {
  EXPECT_EQ(Failure::Overflow().number(), 6);
  EXPECT_EQ(Failure::Overflow().description(), "溢出");
  EXPECT_EQ(Failure::NotANumber().number(), 13);
  EXPECT_EQ(Failure::NotANumber().description(), "类型不匹配");
  EXPECT_STREQ(Failure::NotANumber().what(), "类型不匹配");
}

// Reading stops at the first character that cannot continue the number, and text with no number at
// its start gives 0, not a failure. An exponent counts only with digits: "1e+" is 1. Leading
// blanks and tabs are skipped, but a blank after the sign ends the reading, so "- 5" is 0. Values
// too small for a double become 0.
TEST(ParseNumber, ReadsLongestNumberPrefix) {
  const struct {
    std::string text;
    double expected;
    // clang-format off
  } cases[] = {
      {"", 0},          {"abc", 0},        {"12abc", 12},      {" 7", 7},
      {"\t 7", 7},      {"-5", -5},        {"+5", 5},          {"2.5", 2.5},
      {".5", 0.5},      {"5.", 5},         {"-.25", -0.25},    {"1e3", 1000},
      {"1E3", 1000},    {"1.5e1", 15},     {"1E-2", 0.01},     {"2e+2", 200},
      {"1e", 1},        {"1e+", 1},        {"1ex", 1},         {"1,5", 1},
      {"-", 0},         {"- 5", 0},        {"--5", 0},         {".", 0},
      {"3 4", 3},       {"7 ", 7},         {"0x10", 0},        {"inf", 0},
      {"nan", 0},       {"1e-400", 0},     {"-1e-400", 0},     {"1e308", 1e308},
      {"00012", 12},    {"1" + std::string(300, '0'), 1e300},
      {"0." + std::string(400, '0') + "1", 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Cut to 40 characters, since some cases are hundreds of digits long.
    SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\"");
    EXPECT_EQ(ParseNumber(c.text), c.expected);
  }
}

// Up to four digits are read as a signed 16-bit number, five to eight as a signed 32-bit one.
// Leading zeros count as digits: "&HFFFF" is 65535 - 65536 = -1, while "&H0FFFF" has five digits
// and stays 65535.
TEST(ParseNumber, HexDigitCountChoosesWidth) {
  const struct {
    const char* text;
    double expected;
    // clang-format off
  } cases[] = {
      {"&H1001", 4097},          {"&H7FFF", 32767},      {"&H8000", -32768},
      {"&HFFFF", -1},            {"&HFF", 255},          {"&hff", 255},
      {"&HaB", 171},             {" &H10", 16},          {"&H0FFFF", 65535},
      {"&H10000", 65536},        {"&HFFFFF", 1048575},   {"&H7FFFFFFF", 2147483647},
      {"&H80000000", -2147483648.0}, {"&HFFFFFFFF", -1}, {"&H0000FFFF", 65535},
      {"&H", 0},                 {"&HG", 0},             {"&H-1", 0},
      {"&H1G2", 1},              {"&HFFFF.5", -1},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(ParseNumber(c.text), c.expected);
  }
}

// The scaled value decides, not the exponent alone: "0.001e400" is 1e397, still too large. Nine
// hex digits overflow too, rather than losing their top digit.
TEST(ParseNumber, OverflowsOnlyBeyondDoubleRange) {
  // clang-format off
  const std::string cases[] = {
      "1e400", "-1e400", "1e99999999999999999999999", "1" + std::string(400, '0'),
      "0.001e400", "&H123456789",
  };
  // clang-format on
  for (const auto& text : cases) {
    SCOPED_TRACE("text \"" + text.substr(0, 40) + "\"");
    EXPECT_EQ(FailureNumber([&] { ParseNumber(text); }), Failure::kOverflow);
  }
}

// Stricter than ParseNumber, which reads 12 from "12abc" and 7 from " 7". There is no range check:
// "99999999999" is whole although it fits no 32-bit integer, so a true result does not promise
// that narrowing succeeds.
TEST(IsWholeNumberText, TakesSignedDecimalOrHexWithNothingAround) {
  const struct {
    const char* text;
    bool whole;
    // clang-format off
  } cases[] = {
      {"0", true},       {"-5", true},     {"+5", true},      {"00012", true},
      {"&HFF", true},    {"&hff", true},   {"&H0", true},     {"99999999999", true},
      {"", false},       {"-", false},     {"+", false},      {"&H", false},
      {"abc", false},    {"12abc", false}, {" 7", false},     {"7 ", false},
      {"2.5", false},    {"1e2", false},   {"5.", false},     {"--5", false},
      {"-&H10", false},  {"&H1G", false},  {"0x10", false},   {"\xef\xbc\x91", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(IsWholeNumberText(c.text), c.whole);
  }
}

// Restores the C and C++ global locales on scope exit.
class LocaleGuard {
 public:
  // A null name only queries the locale. The result is copied into a string because a later
  // setlocale call may overwrite the buffer it points to.
  LocaleGuard() : numeric_(std::setlocale(LC_NUMERIC, nullptr)), global_() {}
  ~LocaleGuard() {
    std::setlocale(LC_NUMERIC, numeric_.c_str());
    std::locale::global(global_);
  }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

 private:
  std::string numeric_;
  std::locale global_;
};

TEST(ParseNumber, FullStopIsDecimalPointInCommaLocale) {
  LocaleGuard guard;
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                           "ru_RU.utf8", "German_Germany.1252"}) {
    // setlocale must come first, as localeconv describes the locale in force. A name that is
    // accepted but has no decimal comma stays set until the next one succeeds or the guard
    // restores the old one.
    if (std::setlocale(LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  // The skip returns from the test, so the guard's destructor still runs.
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  try {
    // For a named locale this sets the C locale as well. If it throws, LC_NUMERIC keeps the value
    // chosen in the loop.
    std::locale::global(std::locale(chosen));
  } catch (const std::runtime_error&) {
    // The C locale alone is what a C-library number reader would follow.
  }
  SCOPED_TRACE(chosen);
  // A reader that followed the locale would stop at the full stop and give 2, and would take "1,5"
  // as 1.5.
  EXPECT_EQ(ParseNumber("2.5"), 2.5);
  EXPECT_EQ(ParseNumber("1,5"), 1);
  EXPECT_EQ(ParseNumber("1.5e1"), 15);
}

// The order matters at the edges. 255.4 fits a byte only because it becomes 255 first, and
// -32768.5 fits 16 bits as -32768. A tie goes to the even neighbour, so 32766.5 gives 32766 and
// fits, while 32767.5 gives 32768 and overflows. NaN must overflow as well, though it compares
// false with both limits.
TEST(NarrowNumber, RoundsHalfToEvenThenChecksRange) {
  const struct {
    double number;
    Outcome byte, int16, int32;
    // clang-format off
  } cases[] = {
      {0, Value(0), Value(0), Value(0)},
      {0.5, Value(0), Value(0), Value(0)},
      {1.5, Value(2), Value(2), Value(2)},
      {2.5, Value(2), Value(2), Value(2)},
      {3.5, Value(4), Value(4), Value(4)},
      {2.5000001, Value(3), Value(3), Value(3)},
      {-0.4, Value(0), Value(0), Value(0)},
      {-0.5, Value(0), Value(0), Value(0)},
      {-0.6, kOverflow, Value(-1), Value(-1)},
      {-1.5, kOverflow, Value(-2), Value(-2)},
      {-2.5, kOverflow, Value(-2), Value(-2)},
      {254.5, Value(254), Value(254), Value(254)},
      {255.4, Value(255), Value(255), Value(255)},
      {255.5, kOverflow, Value(256), Value(256)},
      {256, kOverflow, Value(256), Value(256)},
      {32766.5, kOverflow, Value(32766), Value(32766)},
      {32767, kOverflow, Value(32767), Value(32767)},
      {32767.5, kOverflow, kOverflow, Value(32768)},
      {32768, kOverflow, kOverflow, Value(32768)},
      {-32768, kOverflow, Value(-32768), Value(-32768)},
      {-32768.5, kOverflow, Value(-32768), Value(-32768)},
      {-32769, kOverflow, kOverflow, Value(-32769)},
      {2147483646.5, kOverflow, kOverflow, Value(2147483646)},
      {2147483647, kOverflow, kOverflow, Value(2147483647)},
      {2147483647.5, kOverflow, kOverflow, kOverflow},
      {2147483648.0, kOverflow, kOverflow, kOverflow},
      {-2147483648.5, kOverflow, kOverflow, Value(kInt32Min)},
      {-2147483649.0, kOverflow, kOverflow, kOverflow},
      {1e10, kOverflow, kOverflow, kOverflow},
      {-1e300, kOverflow, kOverflow, kOverflow},
      {kInf, kOverflow, kOverflow, kOverflow},
      {-kInf, kOverflow, kOverflow, kOverflow},
      {std::nan(""), kOverflow, kOverflow, kOverflow},
  };
  // clang-format on
  for (const auto& c : cases) {
    // 17 digits tell any two doubles apart; the default six would print 2147483646.5 and
    // 2147483647.5 alike.
    SCOPED_TRACE(testing::Message() << "number " << std::setprecision(17) << c.number);
    EXPECT_EQ(Attempt([&] { return NarrowToByte(c.number); }), c.byte) << "byte";
    EXPECT_EQ(Attempt([&] { return NarrowToInt16(c.number); }), c.int16) << "16-bit";
    EXPECT_EQ(Attempt([&] { return NarrowToInt32(c.number); }), c.int32) << "32-bit";
  }
}

// A plain cast would keep the low bits and return a plausible number: 256 would become byte 0, and
// 65536 would become 0 in either width.
TEST(NarrowInteger, ChecksRangeWithoutWrapping) {
  const struct {
    std::int32_t value;
    Outcome byte, int16;
    // clang-format off
  } cases[] = {
      {0, Value(0), Value(0)},
      {-1, kOverflow, Value(-1)},
      {255, Value(255), Value(255)},
      {256, kOverflow, Value(256)},
      {32767, kOverflow, Value(32767)},
      {32768, kOverflow, kOverflow},
      {-32768, kOverflow, Value(-32768)},
      {-32769, kOverflow, kOverflow},
      {65536, kOverflow, kOverflow},
      {kInt32Min, kOverflow, kOverflow},
      {kInt32Max, kOverflow, kOverflow},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    EXPECT_EQ(Attempt([&] { return NarrowToByte(c.value); }), c.byte) << "byte";
    EXPECT_EQ(Attempt([&] { return NarrowToInt16(c.value); }), c.int16) << "16-bit";
  }
}

// Unlike ParseNumber, this refuses empty text, trailing letters and the &H form, yet it allows
// blanks around the digits. Text that is a number but too large is an overflow, not a mismatch.
// 18446744073709551722 is 2^64 + 106, so a wrapping 64-bit sum would pass it off as 106.
TEST(TextToInteger, NeedsDigitsAndChecksRange) {
  const struct {
    std::string text;
    Outcome byte, int16;
    // clang-format off
  } cases[] = {
      {"", kNotANumber, kNotANumber},
      {"x", kNotANumber, kNotANumber},
      {"-", kNotANumber, kNotANumber},
      {"1x", kNotANumber, kNotANumber},
      {"&HFF", kNotANumber, kNotANumber},
      {"0", Value(0), Value(0)},
      {"106", Value(106), Value(106)},
      {"255", Value(255), Value(255)},
      {" 106 ", Value(106), Value(106)},
      {"256", kOverflow, Value(256)},
      {"300", kOverflow, Value(300)},
      {"-1", kOverflow, Value(-1)},
      {"32767", kOverflow, Value(32767)},
      {"32768", kOverflow, kOverflow},
      {"-32768", kOverflow, Value(-32768)},
      {"-32769", kOverflow, kOverflow},
      // Long enough to wrap any fixed-width accumulator back into range.
      {"18446744073709551722", kOverflow, kOverflow},
      {std::string(30, '9'), kOverflow, kOverflow},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(Attempt([&] { return TextToByte(c.text); }), c.byte) << "byte";
    EXPECT_EQ(Attempt([&] { return TextToInt16(c.text); }), c.int16) << "16-bit";
  }
}

// 0x9C40 is 40000, which as a signed 16-bit number is 40000 - 65536 = -25536. The lowest 32-bit
// value has no positive counterpart in its type, so code that negates before printing would fail
// on it.
TEST(NumberToText, PlainDecimal) {
  const struct {
    std::int32_t value;
    const char* text;
    // clang-format off
  } cases[] = {
      {0, "0"},
      {255, "255"},
      {-1, "-1"},
      {-25536, "-25536"},
      {static_cast<std::int16_t>(0x9C40), "-25536"},
      {kInt32Min, "-2147483648"},
      {kInt32Max, "2147483647"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.value), c.text) << "value " << c.value;
}

TEST(NumberToText, ReadsBackThroughEveryConversion) {
  // The counter is wider than 16 bits so that it can pass 32767 and end the loop.
  for (std::int32_t value = -32768; value <= 32767; ++value) {
    const std::string text = NumberToText(value);
    // ASSERT stops at the first mismatch instead of reporting up to 65536 of them.
    ASSERT_EQ(TextToInt16(text), value) << text;
    ASSERT_EQ(NarrowToInt16(ParseNumber(text)), value) << text;
  }
}

TEST(Format2, TwoUpperCaseHexDigits) {
  EXPECT_EQ(Format2(0x05), "05");
  EXPECT_EQ(Format2(0xA3), "A3");
  for (int byte = 0; byte <= 0xFF; ++byte) {
    // Two digits and the terminating NUL.
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", static_cast<unsigned>(byte));
    EXPECT_EQ(Format2(static_cast<std::uint8_t>(byte)), expected);
  }
}

// The high byte comes first, and both bytes keep their leading zero. 0xA305 gives "&HA305", read
// as 41733 - 65536 = -23803, and the cast to unsigned restores 41733. Without the padding it would
// be "&HA35", which is 2613.
TEST(Format2, FourDigitHexKeyKeepsItsBitsIn16Bits) {
  for (unsigned bits = 0; bits <= 0xFFFF; ++bits) {
    const std::string text = "&H" + Format2(static_cast<std::uint8_t>(bits >> 8)) +
                             Format2(static_cast<std::uint8_t>(bits & 0xFF));
    ASSERT_EQ(static_cast<std::uint16_t>(NarrowToInt16(ParseNumber(text))), bits) << text;
  }
  // Two digits name a byte.
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    const std::string text = "&H" + Format2(static_cast<std::uint8_t>(byte));
    // Two digits stay below the 16-bit sign bit, so "&HFF" reads as 255 and not -1, and the whole
    // range fits a byte.
    ASSERT_EQ(NarrowToByte(ParseNumber(text)), byte) << text;
  }
}

}  // namespace
}  // namespace osv
