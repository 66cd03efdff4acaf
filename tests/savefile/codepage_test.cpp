#include "savefile/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "codepage_cases.h"
#include "savefile/utf8.h"
#include "system_cp936.h"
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
      {"A张B",
       "A\xD5\xC5"
       "B"},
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
      {"한", "?"},            // Hangul syllable: not in this code page
      {"\xEF\x9C\x80", "?"},  // U+F700 itself carries no byte
      {"\xEF\x9D\xBF", "?"},  // U+F77F: below the escaped range of bytes 0x80..0xFF
      {"張", "\x8F\x88"},     // a traditional form that the code page does hold
      // Malformed UTF-8 is byte by byte unmappable: an overlong NUL must not pass as NUL.
      {"\xC0\x80", "??"},
      {"\xE0\x81\x81", "???"},       // overlong "A"
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xC2\xA4", "\xA1\xE8"},      // the shortest form of U+00A4 still maps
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
      {"\x81\x0A", Escaped(0x81) + "\n"},                 // lead byte before an invalid trail
      {"\x81\x7F"
       "A",
       Escaped(0x81) + "\x7F"
                       "A"},  // 0x7F is no trail byte
      {"\xFF\xD5\xC5", Escaped(0xFF) + "张"},
      {"\xD5\xFF", Escaped(0xD5) + Escaped(0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bytes " + Hex(c.bytes));
    EXPECT_EQ(DecodeCp936(c.bytes), c.text);
    EXPECT_EQ(Hex(EncodeCp936(c.text)), Hex(c.bytes));
  }
}

bool IsPrivateUse(char32_t cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

std::string Utf8(char32_t cp) {
  std::string text;
  AppendUtf8(text, cp);
  return text;
}

// Collects differences from the system's converter and reports the first few: a stale or wrong
// table would otherwise print a million lines.
class Differences {
 public:
  void Add(const std::string& what) {
    if (++count_ <= kShown) shown_ += "\n  " + what;
  }
  ~Differences() {
    EXPECT_EQ(count_, 0u) << "differences from " << test::kSystemCp936 << ", the first:" << shown_;
  }

 private:
  static constexpr std::size_t kShown = 10;
  std::size_t count_ = 0;
  std::string shown_;
};

std::string CodePoint(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

// The tables are the converter of every build; the system's own converter must agree with them
// wherever it maps a character that is not private-use.
TEST(Cp936, EveryCharacterEncodesAsTheSystemConverter) {
  Differences differences;
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // One '?' by count, not by a literal: GCC 12's -Wrestrict misreads the literal's copy here.
    std::string expected = IsPrivateUse(cp) ? std::string() : test::SystemEncodeCp936(cp);
    if (expected.empty()) expected.assign(1, '?');
    if (cp >= 0xF780 && cp <= 0xF7FF) expected = std::string(1, static_cast<char>(cp - 0xF700));
    const std::string actual = EncodeCp936(Utf8(cp));
    if (actual != expected) {
      differences.Add(CodePoint(cp) + ": " + Hex(actual) + ", not " + Hex(expected));
    }
  }
}

TEST(Cp936, EveryByteAndPairDecodesAsTheSystemConverter) {
  Differences differences;
  const auto check = [&](const std::string& bytes) {
    const char32_t cp = test::SystemDecodeCp936(bytes);
    const std::string actual = DecodeCp936(bytes);
    const bool character = cp >= 0x80 && !IsPrivateUse(cp);
    const std::string lead = Escaped(static_cast<unsigned char>(bytes[0]));
    if (character ? actual != Utf8(cp) : !actual.starts_with(lead)) {
      differences.Add(Hex(bytes) + ": " + Hex(actual) + ", not " +
                      (character ? Hex(Utf8(cp)) : "an escaped lead byte"));
    }
  };
  check("\x80");
  for (unsigned lead = 0x81; lead <= 0xFF; ++lead) {
    check(std::string(1, static_cast<char>(lead)));
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      check(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
}

// FNV-1a over the length and the bytes of each result, so that results cannot run together.
class Digest {
 public:
  void Add(std::string_view bytes) {
    Mix(static_cast<std::uint8_t>(bytes.size()));
    for (const char byte : bytes) Mix(static_cast<std::uint8_t>(byte));
  }
  std::uint64_t value() const { return hash_; }

 private:
  void Mix(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001B3; }
  std::uint64_t hash_ = 0xCBF29CE484222325;
};

// iconv's table and the Windows one differ in places that no short list foresees. Every lead byte
// with each of its 256 pairs, and every character of the Basic Multilingual Plane, is converted,
// and the digest of each block is the one the Linux build gives: a difference on any platform
// shows up in the block that holds it.
TEST(Cp936, WholeTableConvertsAsOnLinux) {
  constexpr std::uint64_t kDecodeDigests[] = {
      0xB5FE9F8B7B6FFC84, 0x8D28D77601743863, 0x6885DC1F17CC0FDB, 0x48863B1C4094317A,
      0x69588C439152039D, 0xBEC9CE9EED5F5465, 0x56188B54C6EDC75C, 0xEBA8E7EBDD356F4F,
  };
  constexpr unsigned kLeadsPerBlock = 0x80 / std::size(kDecodeDigests);
  for (unsigned block = 0; block < std::size(kDecodeDigests); ++block) {
    Digest digest;
    const unsigned firstLead = 0x80 + block * kLeadsPerBlock;
    for (unsigned lead = firstLead; lead < firstLead + kLeadsPerBlock; ++lead) {
      digest.Add(DecodeCp936(std::string(1, static_cast<char>(lead))));
      for (unsigned trail = 0; trail <= 0xFF; ++trail) {
        digest.Add(DecodeCp936(std::string{static_cast<char>(lead), static_cast<char>(trail)}));
      }
    }
    EXPECT_EQ(digest.value(), kDecodeDigests[block])
        << "decoding lead bytes " << std::hex << firstLead << ".."
        << firstLead + kLeadsPerBlock - 1;
  }

  constexpr std::uint64_t kEncodeDigests[] = {
      0x2556C5D163CDFC2B, 0x46BE0B5DA2412325, 0xF97D59FAB5DCE47C, 0x9B76C888D1636C57,
      0x2C3B1B7E1D39B2D7, 0x80B7AFBD722572D0, 0x5658D85C215C6546, 0x0014A579CF4DD813,
      0xCE3F5C0E7F841435, 0xCF86EE2ABA85F5B7, 0x46BE0B5DA2412325, 0x46BE0B5DA2412325,
      0x46BE0B5DA2412325, 0x3A8D18832331A325, 0x46BE0B5DA2412325, 0x8E574C4643DE4A9D,
  };
  constexpr char32_t kCharactersPerBlock = 0x10000 / std::size(kEncodeDigests);
  for (unsigned block = 0; block < std::size(kEncodeDigests); ++block) {
    Digest digest;
    const char32_t first = block * kCharactersPerBlock;
    for (char32_t cp = first; cp < first + kCharactersPerBlock; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates are no characters
      std::string text;
      AppendUtf8(text, cp);
      digest.Add(EncodeCp936(text));
    }
    EXPECT_EQ(digest.value(), kEncodeDigests[block])
        << "encoding U+" << std::hex << static_cast<unsigned>(first) << "..U+"
        << static_cast<unsigned>(first + kCharactersPerBlock - 1);
  }
}

TEST(Cp936, SharedCasesGiveTheSameBytesOnEveryBuild) {
  for (const auto& c : test::kCp936Cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hex(EncodeCp936(c.text)), Hex(c.bytes));
    if (c.way == test::Cp936Way::kBoth) {
      EXPECT_EQ(Hex(DecodeCp936(c.bytes)), Hex(c.text));
    }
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
