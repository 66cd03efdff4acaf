// The bytes of one save file as an editor last read or wrote them, so that a save can tell the
// game's (or another program's) writes since from its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "savefile/layout.h"
#include "savefile/save_file.h"

namespace osv {

class SeenBytes : public ByteNotes {
 public:
  void Note(std::int64_t offset, std::span<const std::uint8_t> bytes) override;
  // Whether every byte of `regions` has been seen.
  bool Covers(std::span<const layout::Region> regions) const;
  // Whether any seen byte inside `regions` now differs in the file.
  bool ChangedWithin(SaveFile& file, std::span<const layout::Region> regions) const;
  // Whether any seen byte differs from `now`, which the file holds at `offset`.
  bool DiffersFrom(std::int64_t offset, std::span<const std::uint8_t> now) const;

 private:
  static constexpr std::uint16_t kUnseen = 0x100;

  // The byte seen at file offset `at`, or kUnseen.
  std::uint16_t At(std::int64_t at) const;

  // From the nearest byte seen to the furthest, file offset first_ at index 0: a save's regions
  // lie together, and a command reads thousands of bytes one record at a time.
  std::int64_t first_ = 0;
  std::vector<std::uint16_t> cells_;
};

// Reads bytes of the open save without noting them as seen.
std::vector<std::uint8_t> ReadUntracked(SaveFile& file, std::int64_t offset, std::size_t count);

}  // namespace osv
