#include "savefile/seen_bytes.h"

#include <algorithm>

namespace osv {

void SeenBytes::Note(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  const auto first = static_cast<std::size_t>(offset);
  const std::size_t end = first + bytes.size();
  if (end > bytes_.size()) {
    bytes_.resize(end);
    seen_.resize(end);
  }
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(first));
  std::fill(seen_.begin() + static_cast<std::ptrdiff_t>(first),
            seen_.begin() + static_cast<std::ptrdiff_t>(end), true);
}

bool SeenBytes::Covers(std::span<const layout::Region> regions) const {
  for (const layout::Region& region : regions) {
    if (static_cast<std::size_t>(region.end()) > seen_.size()) return false;
    for (std::int64_t at = region.offset; at < region.end(); ++at) {
      if (!seen_[static_cast<std::size_t>(at)]) return false;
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
    const auto at = static_cast<std::size_t>(offset) + i;
    if (at < seen_.size() && seen_[at] && bytes_[at] != now[i]) return true;
  }
  return false;
}

std::vector<std::uint8_t> ReadUntracked(SaveFile& file, std::int64_t offset, std::size_t count) {
  struct Pause {
    SaveFile& file;
    ByteNotes* tracking;
    ~Pause() { file.Track(tracking); }
  } pause{file, file.tracking()};
  file.Track(nullptr);
  return file.ReadAt(offset, count);
}

}  // namespace osv
