#include "savefile/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Hex;

// The private-use character that carries an undecodable byte.
std::string Escaped(unsigned byte) {
  const char32_t cp = 0xF700 + byte;
  return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
}

TEST(Cp936, MappedTextRoundTrips) {
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"", ""},
      {"ABC xyz 09", "ABC xyz 09"},
      {"乔伊", "\xC7\xC7\xD2\xC1"},
      {"张三", "\xD5\xC5\xC8\xFD"},
      {"かり", "\xA4\xAB\xA4\xEA"},
      {"€", "\x80"},
      {"A张B", "A\xD5\xC5" "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(Hex(EncodeCp936(c.text)), Hex(std::string_view(c.bytes)));
    EXPECT_EQ(DecodeCp936(c.bytes), c.text);
  }
}

TEST(Cp936, NulBytePassesBothWays) {
  const std::string bytes("A\0\xD5\xC5", 4);
  const std::string text("A\0张", 5);
  EXPECT_EQ(DecodeCp936(bytes), text);
  EXPECT_EQ(Hex(EncodeCp936(text)), Hex(bytes));
}

TEST(Cp936, UnmappableCharacterEncodesAsQuestionMark) {
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"😀", "?"},
      {"A😀B", "A?B"},
      {"한", "?"},              // Hangul syllable: not in this code page
      {"\xEF\x9C\x80", "?"},    // U+F700 itself carries no byte
      {"\xEF\x9D\xBF", "?"},    // U+F77F: below the escaped range of bytes 0x80..0xFF
      {"張", "\x8F\x88"},       // a traditional form that the code page does hold
      // Malformed UTF-8 is byte by byte unmappable: an overlong NUL must not pass as NUL.
      {"\xC0\x80", "??"},
      {"\xE0\x81\x81", "???"},          // overlong "A"
      {"\xED\xA0\x80", "???"},          // a surrogate
      {"\xF4\x90\x80\x80", "????"},    // beyond U+10FFFF
      {"\xC2\xA4", "\xA1\xE8"},          // the shortest form of U+00A4 still maps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(Hex(EncodeCp936(c.text)), Hex(std::string_view(c.bytes)));
  }
}

TEST(Cp936, UndecodableBytesAreEscaped) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xFF", Escaped(0xFF)},
      {"A\x81", std::string("A").append(Escaped(0x81))},  // lone lead byte at the end
      {"\x81\x0A", Escaped(0x81) + "\n"},              // lead byte before an invalid trail
      {"\x81\x7F" "A", Escaped(0x81) + "\x7F" "A"},   // 0x7F is no trail byte
      {"\xFF\xD5\xC5", Escaped(0xFF) + "张"},
      {"\xD5\xFF", Escaped(0xD5) + Escaped(0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bytes " + Hex(c.bytes));
    EXPECT_EQ(DecodeCp936(c.bytes), c.text);
    EXPECT_EQ(Hex(EncodeCp936(c.text)), Hex(c.bytes));
  }
}

// The name field holds whatever the game wrote; reading and writing it back must not change a bit.
TEST(Cp936, EveryByteStringRoundTrips) {
  for (unsigned first = 0; first <= 0xFF; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(Hex(EncodeCp936(DecodeCp936(single))), Hex(single));
    for (unsigned second = 0; second <= 0xFF; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(Hex(EncodeCp936(DecodeCp936(pair))), Hex(pair));
    }
  }
  constexpr std::uint32_t kSeed = 936;
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  std::mt19937 engine(kSeed);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(engine() % 12, '\0');
    // Every other string has only high bytes, for long chains of lead and trail bytes.
    const unsigned high = round % 2 == 0 ? 0x80 : 0x00;
    for (char& byte : bytes) byte = static_cast<char>(high | (engine() & 0xFF));
    ASSERT_EQ(Hex(EncodeCp936(DecodeCp936(bytes))), Hex(bytes));
  }
}

}  // namespace
}  // namespace osv
