// Writes code page 936 as glibc's iconv "CP936" converts it, as a C++ table for every build. Runs
// on the build machine; every table entry is what iconv itself answered. Private-use characters
// are left out both ways: no text of the game lives there, and the core carries undecodable bytes
// in that block. Only the decoding is written: the core encodes by turning it round, which holds
// because iconv's encoding is found to be exactly that inverse here.
//
// Usage: make_cp936_table OUTPUT.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "savefile/cp936_table.h"
#include "tools/iconv_converter.h"

namespace {

using osv::IconvConverter;
using osv::cp936::kFirstLead, osv::cp936::kFirstTrail;

// The shape the tables are declared with.
constexpr unsigned kLastLead = kFirstLead + osv::cp936::kLeadCount - 1;
constexpr unsigned kLastTrail = kFirstTrail + osv::cp936::kTrailCount - 1;
constexpr unsigned kFirstSingle = 0x100 - osv::cp936::kSingleCount;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsPrivateUse(char32_t cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

[[noreturn]] void Stop(const std::string& why) {
  std::cerr << "make_cp936_table: " << why << '\n';
  std::exit(1);
}

std::string Utf32(char32_t cp) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(cp >> (8 * i));
  return bytes;  // UTF-32LE
}

// The one code point `bytes` decode to, or 0 when they are not exactly one character.
char32_t Decode(IconvConverter& toUtf32, const std::string& bytes) {
  const std::string out = toUtf32.Convert(bytes);
  if (out.size() != 4) return 0;
  char32_t cp = 0;
  for (int i = 3; i >= 0; --i)
    cp = (cp << 8) | static_cast<unsigned char>(out[static_cast<std::size_t>(i)]);
  if (cp > 0xFFFF) Stop("a character beyond 16 bits; the table's cells are 16 bits wide");
  return IsPrivateUse(cp) ? 0 : cp;
}

// One row in kPacked's form, which the core's own unpacking must turn back into `cells`.
std::vector<unsigned char> PackedRow(const std::vector<char32_t>& cells) {
  std::vector<unsigned char> packed;
  std::uint16_t last = 0;
  for (const char32_t cp : cells) {
    std::uint32_t value = osv::cp936::PackedCell(last, static_cast<std::uint16_t>(cp));
    if (cp != 0) last = static_cast<std::uint16_t>(cp);
    for (; value >= 0x80; value >>= 7) packed.push_back(static_cast<unsigned char>(value | 0x80));
    packed.push_back(static_cast<unsigned char>(value));
  }
  std::vector<std::uint16_t> unpacked(cells.size());
  if (!osv::cp936::UnpackRow(packed, unpacked) ||
      !std::equal(cells.begin(), cells.end(), unpacked.begin())) {
    Stop("a packed row does not unpack to the table's row");
  }
  return packed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Stop("usage: make_cp936_table OUTPUT.cpp");
  IconvConverter decoder("UTF-32LE", "CP936");
  IconvConverter encoder("CP936", "UTF-32LE");
  if (!decoder.IsOpen() || !encoder.IsOpen()) Stop("this iconv has no \"CP936\"");

  std::vector<char32_t> single;
  for (unsigned byte = kFirstSingle; byte <= 0xFF; ++byte)
    single.push_back(Decode(decoder, std::string(1, static_cast<char>(byte))));

  std::vector<std::vector<char32_t>> pairs;
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    std::vector<char32_t> row;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const char32_t cp = Decode(decoder, {static_cast<char>(lead), static_cast<char>(trail)});
      const bool inShape = trail >= kFirstTrail && trail <= kLastTrail;
      if (cp != 0 && !inShape) Stop("a pair outside the table's shape decodes");
      if (inShape) row.push_back(cp);
    }
    pairs.push_back(row);
  }

  // Each code point's bytes (a pair as lead * 256 + trail) as the decoding gives them.
  std::map<char32_t, unsigned> inverse;
  const auto turnRound = [&](char32_t cp, unsigned bytes) {
    if (cp != 0 && !inverse.emplace(cp, bytes).second) {
      Stop("two byte strings decode to one character");
    }
  };
  for (unsigned i = 0; i < single.size(); ++i) turnRound(single[i], kFirstSingle + i);
  for (unsigned lead = 0; lead < pairs.size(); ++lead) {
    for (unsigned trail = 0; trail < pairs[lead].size(); ++trail) {
      turnRound(pairs[lead][trail], (kFirstLead + lead) * 256 + kFirstTrail + trail);
    }
  }
  for (char32_t cp = 0x80; cp <= kLastCodePoint; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || IsPrivateUse(cp)) continue;
    const std::string bytes = encoder.Convert(Utf32(cp));
    unsigned value = 0;
    for (const char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
    const auto found = inverse.find(cp);
    if (bytes.size() > 2 || value != (found == inverse.end() ? 0 : found->second)) {
      Stop("iconv encodes a character otherwise than the decoding turned round");
    }
  }

  std::vector<std::vector<char32_t>> rows{single};
  rows.insert(rows.end(), pairs.begin(), pairs.end());
  std::vector<unsigned char> packed;
  std::vector<std::size_t> rowStart;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].size() != osv::cp936::RowLength(row)) Stop("a row of another length");
    rowStart.push_back(packed.size());
    const std::vector<unsigned char> bytes = PackedRow(rows[row]);
    packed.insert(packed.end(), bytes.begin(), bytes.end());
  }
  rowStart.push_back(packed.size());
  if (packed.size() > 0xFFFF) Stop("a packed table too long for its row starts");

  std::ofstream out(argv[1]);
  out << "// Generated by tools/make_cp936_table from the build machine's iconv \"CP936\".\n"
         "#include \"savefile/cp936_table.h\"\n\n"
         "namespace osv::cp936 {\n\n"
         "const unsigned char kPacked[] = {";
  for (std::size_t i = 0; i < packed.size(); ++i)
    out << (i % 24 == 0 ? "\n  " : " ") << static_cast<unsigned>(packed[i]) << ',';
  out << "\n};\n\nconst std::uint16_t kRowStart[kRowCount + 1] = {";
  for (std::size_t i = 0; i < rowStart.size(); ++i)
    out << (i % 16 == 0 ? "\n  " : " ") << rowStart[i] << ',';
  out << "\n};\n\n}  // namespace osv::cp936\n";
  if (!out) Stop(std::string("cannot write ") + argv[1]);
  return 0;
}
