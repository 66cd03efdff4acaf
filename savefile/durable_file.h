// Small files beside a save (its backups and its journal) that a crash leaves whole or absent:
// written under a temporary name, flushed, then renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace osv {

enum class Replace { kNever, kExisting };

// Writes `bytes` to `temporary`, flushes it and renames it to `target`; with Replace::kNever an
// existing `target` is kept and the result is EEXIST. Returns 0 or the system's error code;
// an error before the rename leaves nothing under either name. Whatever a killed earlier write
// left under `temporary` goes first.
int WriteDurably(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::span<const std::uint8_t> bytes, Replace replace);

// Removes `path` and makes the removal last; 0 or the system's error code.
int RemoveDurably(const std::filesystem::path& path);

// Makes the folder `path` and makes its entry in its parent last; 0, EEXIST where something
// stands there already, or the system's error code.
int MakeFolderDurably(const std::filesystem::path& path);

}  // namespace osv
