#include "savefile/codepage.h"

#include <cstdint>
#include <span>

#include "savefile/cp936_table.h"
#include "savefile/utf8.h"

namespace osv {
namespace {

// Undecodable bytes are carried as U+F700 + byte: a private-use block that code page 936 does
// not map, so no real character is ever taken for an escaped byte.
constexpr char32_t kEscapeBase = 0xF700;
constexpr char kUnmappable = '?';

bool IsEscapedByte(char32_t cp) { return cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF; }

std::span<const unsigned char> PackedRow(std::size_t row) {
  return {cp936::kPacked + cp936::kRowStart[row], cp936::kPacked + cp936::kRowStart[row + 1]};
}

// Cell `index` of row `row` of the decoding (cp936_table.h), read from the packed row each time:
// a save's texts are a few characters, and a row kept unpacked would cost a short run more
// (memory to fill, a guard to take) than reading it again does.
char32_t DecodedCell(std::size_t row, std::size_t index) {
  cp936::RowReader reader(PackedRow(row));
  std::uint16_t cell = 0;
  for (std::size_t i = 0; i <= index; ++i) {
    if (!reader.Next(cell)) return 0;
  }
  return cell;
}

// The bytes of cell `index` of row `row`: a pair as lead * 256 + trail.
unsigned CellBytes(std::size_t row, std::size_t index) {
  if (row == 0) return static_cast<unsigned>(0x100 - cp936::kSingleCount + index);
  return static_cast<unsigned>((cp936::kFirstLead + row - 1) * 256 + cp936::kFirstTrail + index);
}

// The one or two bytes of `cp` (as CellBytes gives them), or 0 when it has none. The table is
// the decoding turned round, made at the first encoding of a run: no build carries it as data,
// and a run that only reads never makes it, nor maps its memory (it lives as long as the run).
unsigned EncodedBytes(char32_t cp) {
  static const std::uint16_t* const encoded = [] {
    auto* table = new std::uint16_t[0x10000]();
    std::uint16_t cells[cp936::kLongestRow];
    for (std::size_t row = 0; row < cp936::kRowCount; ++row) {
      const std::span<std::uint16_t> unpacked(cells, cp936::RowLength(row));
      cp936::UnpackRow(PackedRow(row), unpacked);
      for (std::size_t i = 0; i < unpacked.size(); ++i) {
        if (unpacked[i] != 0) table[unpacked[i]] = static_cast<std::uint16_t>(CellBytes(row, i));
      }
    }
    return table;
  }();
  return cp < 0x10000 ? encoded[cp] : 0;
}

// The character that `lead` and `trail` form, or 0.
char32_t DecodedPair(unsigned lead, unsigned trail) {
  if (lead < cp936::kFirstLead || lead - cp936::kFirstLead >= cp936::kLeadCount ||
      trail < cp936::kFirstTrail || trail - cp936::kFirstTrail >= cp936::kTrailCount) {
    return 0;
  }
  return DecodedCell(1 + lead - cp936::kFirstLead, trail - cp936::kFirstTrail);
}

}  // namespace

std::string EncodeCp936(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = Utf8SequenceLength(utf8, pos);
    const char32_t cp = DecodeUtf8Sequence(utf8.substr(pos, length));
    pos += length;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (length == 1) {
      out += kUnmappable;  // a byte of malformed UTF-8
    } else if (IsEscapedByte(cp)) {
      out += static_cast<char>(cp - kEscapeBase);
    } else if (const unsigned bytes = EncodedBytes(cp); bytes == 0) {
      out += kUnmappable;
    } else {
      if (bytes > 0xFF) out += static_cast<char>(bytes >> 8);
      out += static_cast<char>(bytes & 0xFF);
    }
  }
  return out;
}

std::string DecodeCp936(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
    } else if (const char32_t single = DecodedCell(0, byte - 0x80); single != 0) {
      AppendUtf8(out, single);  // 0x80 is the euro sign in this code page
      ++pos;
    } else if (const char32_t pair =
                   pos + 1 < bytes.size()
                       ? DecodedPair(byte, static_cast<unsigned char>(bytes[pos + 1]))
                       : 0;
               pair != 0) {
      AppendUtf8(out, pair);
      pos += 2;
    } else {
      AppendUtf8(out, kEscapeBase + byte);
      ++pos;
    }
  }
  return out;
}

}  // namespace osv
