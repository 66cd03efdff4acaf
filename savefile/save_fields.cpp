/*
 * Converts the hero name, money and party between their stored bytes and values, and moves them in
 * and out of a save at the offsets the layout gives. Decoding and encoding work on memory alone;
 * each Read function fetches a fixed-size array through SaveFile and hands it to its decoder.
 * Writing needs only a ByteWriter, so the target can be the open save or a record of planned
 * writes. Nothing is remembered between calls.
 */
#include "savefile/save_fields.h"

#include <algorithm>

#include "savefile/codepage.h"
#include "savefile/save_file.h"
#include "savefile/utf8.h"

namespace osv {

std::string DecodeHeroName(std::span<const std::uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return DecodeCp936(std::string(bytes.begin(), end));
}

HeroNameBytes EncodeHeroName(std::string_view name) {
  HeroNameBytes bytes;
  bytes.fill(' ');
  std::size_t used = 0;
  std::string_view rest = FirstCharacters(name, layout::kNameBytes);
  while (!rest.empty()) {
    const std::string_view character = FirstCharacters(rest, 1);
    rest.remove_prefix(character.size());
    // A NUL would end the name for every reader; it is stored as the filler instead.
    const std::string encoded =
        character == std::string_view("\0", 1) ? " " : EncodeCp936(character);
    // Stops rather than skips, so that no later character slides into the gap: with "abc药", 3 + 2
    // exceeds 4 and the last byte keeps its blank.
    if (used + encoded.size() > bytes.size()) break;
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
    used += encoded.size();
  }
  return bytes;
}

std::string ShownHeroName(std::string_view name) { return DecodeHeroName(EncodeHeroName(name)); }

std::string StoredHeroName(std::string_view name) {
  std::string stored = ShownHeroName(name);
  // For a name of blanks alone, npos + 1 wraps to 0 and everything is erased.
  stored.erase(stored.find_last_not_of(' ') + 1);
  return stored;
}

std::string ReadHeroName(SaveFile& file) {
  HeroNameBytes bytes{};
  file.ReadAt(layout::kHeroNameField.offset, bytes);
  return DecodeHeroName(bytes);
}

void WriteHeroName(ByteWriter& file, const HeroNameBytes& bytes) {
  file.WriteAt(layout::kHeroNameField.offset, bytes);
}

std::int32_t DecodeMoney(std::span<const std::uint8_t, 4> bytes) {
  std::uint32_t value = 0;
  // From the highest byte down: E8 03 00 00 gives 0x3E8, or 1000. Unsigned arithmetic keeps the
  // shifts defined for negative amounts too.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(value);
}

std::int32_t ReadMoney(SaveFile& file) {
  std::array<std::uint8_t, 4> bytes{};
  file.ReadAt(layout::kMoneyField.offset, bytes);
  return DecodeMoney(bytes);
}

void WriteMoney(ByteWriter& file, std::int32_t money) {
  const auto value = static_cast<std::uint32_t>(money);
  const std::array<std::uint8_t, 4> bytes{
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  file.WriteAt(layout::kMoneyField.offset, bytes);
}

std::vector<std::uint8_t> DecodeParty(std::span<const std::uint8_t, layout::kPartySize> bytes) {
  return {bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0})};
}

std::vector<std::uint8_t> ReadParty(SaveFile& file) {
  std::array<std::uint8_t, layout::kPartySize> bytes{};
  file.ReadInPieces(layout::kPartyBytes.offset, bytes, 1);
  return DecodeParty(bytes);
}

void WriteParty(ByteWriter& file, std::span<const std::uint8_t> members) {
  const std::array<std::uint8_t, layout::kPartySize> zeros{};
  // Clearing first leaves no old member behind a shorter new party.
  file.WriteAt(layout::kPartyBytes.offset, zeros);
  // Members past the sixth are dropped.
  const std::size_t count = std::min<std::size_t>(members.size(), layout::kPartySize);
  for (std::size_t i = 0; i < count; ++i) {
    if (members[i] == 0) continue;
    file.WriteAt(layout::kPartyBytes.offset + static_cast<std::int64_t>(i), members.subspan(i, 1));
  }
}

}  // namespace osv
