// Synthetic saves for the benchmarks, written through the core's own field writers so that every
// region the editor reads holds plausible values and everything else is deterministic filler.
#pragma once

#include <filesystem>

namespace osv::bench {

// A file size as the demo saves use; the layout needs only the first 6678 bytes.
inline constexpr std::size_t kSaveSize = 8192;
// The party has this many members, so that reading it stops at a 0 byte, as most saves do.
inline constexpr int kPartyMembers = 4;

// Writes a save at `path` (its folder is created); `seed` varies the filler and the values.
void WriteSyntheticSave(const std::filesystem::path& path, unsigned seed = 1);

}  // namespace osv::bench
