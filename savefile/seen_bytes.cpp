/*
 * Remembers the bytes seen of a file as one unbroken run of cells starting at `first_`, with
 * kUnseen filling the gaps, and compares them with what the file holds now. Unseen bytes never
 * count as changed, so Covers has to confirm the regions before an unchanged answer means
 * anything.
 */
#include "savefile/seen_bytes.h"

#include <algorithm>

namespace osv {

void SeenBytes::Note(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (cells_.empty()) {
    first_ = offset;
  } else if (offset < first_) {
    // With `first_` at 100, noting 2 bytes at 96 puts 4 cells in front; 98 and 99 stay unseen.
    const auto before = static_cast<std::size_t>(first_ - offset);
    cells_.reserve(cells_.size() + before);  // no more: a save's reads come in a few regions
    cells_.insert(cells_.begin(), before, kUnseen);
    first_ = offset;
  }
  const auto start = static_cast<std::size_t>(offset - first_);
  if (start + bytes.size() > cells_.size()) cells_.resize(start + bytes.size(), kUnseen);
  std::copy(bytes.begin(), bytes.end(), cells_.begin() + static_cast<std::ptrdiff_t>(start));
}

std::uint16_t SeenBytes::At(std::int64_t at) const {
  const bool within = at >= first_ && at - first_ < static_cast<std::int64_t>(cells_.size());
  return within ? cells_[static_cast<std::size_t>(at - first_)] : kUnseen;
}

// No regions, or only empty ones, count as covered.
bool SeenBytes::Covers(std::span<const layout::Region> regions) const {
  for (const layout::Region& region : regions) {
    for (std::int64_t at = region.offset; at < region.end(); ++at) {
      if (At(at) == kUnseen) return false;
    }
  }
  return true;
}

bool SeenBytes::ChangedWithin(SaveFile& file, std::span<const layout::Region> regions) const {
  for (const layout::Region& region : regions) {
    // Read untracked: the comparison must not overwrite what it compares against.
    if (DiffersFrom(region.offset,
                    ReadUntracked(file, region.offset, static_cast<std::size_t>(region.length)))) {
      return true;
    }
  }
  return false;
}

bool SeenBytes::DiffersFrom(std::int64_t offset, std::span<const std::uint8_t> now) const {
  for (std::size_t i = 0; i < now.size(); ++i) {
    const std::uint16_t seen = At(offset + static_cast<std::int64_t>(i));
    if (seen != kUnseen && seen != now[i]) return true;
  }
  return false;
}

std::vector<std::uint8_t> ReadUntracked(SaveFile& file, std::int64_t offset, std::size_t count) {
  struct Pause {
    SaveFile& file;
    ByteNotes* tracking;
    // Runs after the read, and also when ReadAt throws, so tracking always resumes with the
    // earlier notes.
    ~Pause() { file.Track(tracking); }
  } pause{file, file.tracking()};
  file.Track(nullptr);
  return file.ReadAt(offset, count);
}

}  // namespace osv
