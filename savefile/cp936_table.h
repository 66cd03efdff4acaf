// Code page 936 as tables, the one converter of every build. The tables are generated when
// building (tools/make_cp936_table) from glibc's iconv "CP936", leaving out its private-use
// characters, so no build needs a converter at run time. They are built in packed form, at less
// than a third of their size (what the page downloads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace osv::cp936 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr std::size_t kSingleCount = 0x80;  // bytes 0x80..0xFF alone
inline constexpr std::size_t kLeadCount = 0xFE - kFirstLead + 1;
inline constexpr std::size_t kTrailCount = 0xFE - kFirstTrail + 1;

// The decoding in rows of code points, 0 where the bytes are no character: row 0, cell i for the
// byte 0x80 + i alone; row 1 + lead, cell trail for the pair kFirstLead + lead, kFirstTrail +
// trail. No two decode to the same code point (the generator stops otherwise), so turned round
// they are the encoding too.
inline constexpr std::size_t kRowCount = 1 + kLeadCount;
inline constexpr std::size_t kLongestRow = kTrailCount > kSingleCount ? kTrailCount : kSingleCount;
inline constexpr std::size_t RowLength(std::size_t row) {
  return row == 0 ? kSingleCount : kTrailCount;
}

// The rows one after another, each cell one LEB128 number: 0 for no character, else 1 + the
// zigzag-coded step from the last character before it in its row (0 before the first).
// Characters mostly follow each other in runs, so most cells take one byte; a row is read on its
// own, so decoding a character reads the start of its row and nothing else.
extern const unsigned char kPacked[];
// Where each row starts in kPacked, and where it ends.
extern const std::uint16_t kRowStart[kRowCount + 1];

// A character's cell in kPacked after `last`.
inline std::uint32_t PackedCell(std::uint16_t last, std::uint16_t cp) {
  if (cp == 0) return 0;
  const std::int32_t step = std::int32_t{cp} - last;
  return 1 + (step >= 0 ? 2 * static_cast<std::uint32_t>(step)
                        : 2 * static_cast<std::uint32_t>(-step) - 1);
}

// Reads one row in kPacked's form a cell at a time.
class RowReader {
 public:
  explicit RowReader(std::span<const unsigned char> packed) : packed_(packed) {}

  // The next cell; false when the bytes end, or a cell would need a 4th byte, before it.
  bool Next(std::uint16_t& cell) {
    std::uint32_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      if (pos_ == packed_.size() || shift > 14) return false;
      const unsigned char byte = packed_[pos_++];
      value |= std::uint32_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) break;
    }
    if (value != 0) {
      const std::uint32_t zigzag = value - 1;
      last_ =
          static_cast<std::uint16_t>((zigzag & 1) ? last_ - (zigzag + 1) / 2 : last_ + zigzag / 2);
    }
    cell = value != 0 ? last_ : 0;
    return true;
  }

  bool AtEnd() const { return pos_ == packed_.size(); }

 private:
  std::span<const unsigned char> packed_;
  std::size_t pos_ = 0;
  std::uint16_t last_ = 0;
};

// Fills `cells` from one row in kPacked's form; false unless the bytes are exactly that many
// cells.
inline bool UnpackRow(std::span<const unsigned char> packed, std::span<std::uint16_t> cells) {
  RowReader reader(packed);
  for (std::uint16_t& cell : cells) {
    if (!reader.Next(cell)) return false;
  }
  return reader.AtEnd();
}

}  // namespace osv::cp936
