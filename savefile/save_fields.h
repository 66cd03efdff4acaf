// The save-wide fields the main window edits: hero name, money and party.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class ByteWriter;
class SaveFile;

// The captions of the fields, as the main window and osvtool name them.
inline constexpr std::string_view kHeroNameCaption = "主角名字";
inline constexpr std::string_view kMoneyCaption = "金钱";
inline constexpr std::string_view kPartyCaption = "队伍";

using HeroNameBytes = std::array<std::uint8_t, layout::kNameBytes>;

// The stored name up to its first NUL byte, as text.
std::string DecodeHeroName(std::span<const std::uint8_t> bytes);
// The first four characters of `name`, filled up with blanks to four bytes. A double-byte
// character that would not fit whole is written as a blank, never as half a character; a NUL
// character is written as a blank too, so that no NUL byte ever cuts the stored name.
HeroNameBytes EncodeHeroName(std::string_view name);
// The name as it reads back after EncodeHeroName, as choosing the file again shows it: cut to
// its bytes and filled with blanks, with "?" for a character that code page 936 lacks.
std::string ShownHeroName(std::string_view name);
// The same without the filling blanks.
std::string StoredHeroName(std::string_view name);

std::string ReadHeroName(SaveFile& file);
void WriteHeroName(ByteWriter& file, const HeroNameBytes& bytes);

// The stored money: signed 32-bit little-endian.
std::int32_t DecodeMoney(std::span<const std::uint8_t, 4> bytes);
std::int32_t ReadMoney(SaveFile& file);
void WriteMoney(ByteWriter& file, std::int32_t money);

// The party's roster numbers up to the first 0 of the six party bytes.
std::vector<std::uint8_t> DecodeParty(std::span<const std::uint8_t, layout::kPartySize> bytes);
// The party's roster numbers up to the first 0 or the sixth byte. All six bytes are read, one
// after another, so that a save, which overwrites all six, can tell whether any changed.
std::vector<std::uint8_t> ReadParty(SaveFile& file);
// Clears the party bytes, then writes member i at position i; a 0 member leaves its byte clear.
void WriteParty(ByteWriter& file, std::span<const std::uint8_t> members);

}  // namespace osv
