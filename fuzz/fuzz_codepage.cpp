// The code page 936 codec and the hero name field on arbitrary bytes. The input is used three
// ways: as bytes read from a save, as text typed or pasted by the user (possibly not even UTF-8),
// and its first four bytes as a stored name field.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "savefile/codepage.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/utf8.h"

namespace {

using osv::HeroNameBytes;
using osv::fuzz::Hex;

std::string_view AsText(const HeroNameBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Well-formed UTF-8 (shortest forms, no surrogates): what Qt takes without loss.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t cp = lead;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
      } else {
        return false;
      }
      if (i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (next & 0x3F);
      }
      const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    i += length;
  }
  return true;
}

// U+F780..U+F7FF carry undecodable bytes back to the file as they were; such a byte may be a lone
// lead byte, so the name rule about half characters is about real characters only.
bool CarriesEscapedByte(std::string_view text) {
  // U+F780..U+F7FF in UTF-8: EF 9E 80 .. EF 9F BF.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b0 == 0xEF && (b1 == 0x9E || b1 == 0x9F)) return true;
  }
  return false;
}

// Whether the bytes, read as code page 936 from their start, end inside a double-byte character.
bool EndsInLoneLeadByte(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    i += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
  }
  return i > bytes.size();
}

void CheckBytesRoundTrip(std::string_view bytes) {
  const std::string text = osv::DecodeCp936(bytes);
  OSV_REQUIRE(osv::EncodeCp936(text) == bytes, "EncodeCp936(DecodeCp936(b)) == b", Hex(bytes));
  OSV_REQUIRE(IsUtf8(text), "DecodeCp936 gives well-formed UTF-8", Hex(bytes));
}

// The first four characters, each encoded whole, as many as fit in four bytes, then blanks. A NUL
// character is written as a blank: a NUL byte would end the name for every reader.
void CheckEncodeHeroName(std::string_view name) {
  const HeroNameBytes bytes = osv::EncodeHeroName(name);
  const auto detail = [&] { return "EncodeHeroName(" + Hex(name) + ") = " + Hex(AsText(bytes)); };
  const std::size_t characters = std::min<std::size_t>(osv::CharacterCount(name), 4);
  std::string fitting;
  for (std::size_t count = 1; count <= characters; ++count) {
    std::string encoded = osv::EncodeCp936(osv::FirstCharacters(name, count));
    if (encoded.size() > osv::layout::kNameBytes) break;
    std::replace(encoded.begin(), encoded.end(), '\0', ' ');
    fitting = encoded;
  }
  fitting.resize(osv::layout::kNameBytes, ' ');
  OSV_REQUIRE(AsText(bytes) == fitting,
              "EncodeHeroName writes the characters that fit whole, then blanks", detail());
  if (!CarriesEscapedByte(osv::FirstCharacters(name, 4))) {
    OSV_REQUIRE(!EndsInLoneLeadByte(AsText(bytes)), "EncodeHeroName never ends in a lone lead byte",
                detail());
  }
}

// A name field shown and saved unchanged keeps its bytes up to the first NUL (the rest become
// blanks), and from then on showing and saving changes nothing.
void CheckStoredName(const HeroNameBytes& stored) {
  const auto detail = [&] { return "stored name " + Hex(AsText(stored)); };
  const std::string shown = osv::DecodeHeroName(stored);
  const HeroNameBytes saved = osv::EncodeHeroName(shown);
  std::string expected(AsText(stored).substr(0, AsText(stored).find('\0')));
  expected.resize(osv::layout::kNameBytes, ' ');
  OSV_REQUIRE(AsText(saved) == expected,
              "an unchanged name is written back as its bytes before the first NUL", detail());
  const std::string reshown = osv::DecodeHeroName(saved);
  const HeroNameBytes resaved = osv::EncodeHeroName(reshown);
  OSV_REQUIRE(resaved == saved && osv::DecodeHeroName(resaved) == reshown,
              "DecodeHeroName(EncodeHeroName(DecodeHeroName(b))) is stable", detail());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckBytesRoundTrip(bytes);
  CheckEncodeHeroName(bytes);
  CheckEncodeHeroName(osv::DecodeCp936(bytes));
  HeroNameBytes stored{};
  std::copy_n(data, std::min(size, stored.size()), stored.begin());
  CheckStoredName(stored);
  return 0;
}
