// Small files beside a save (its backups and its journal) that a crash leaves whole or absent:
// written under a temporary name, flushed, then renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace osv {

// Writes `bytes` to `temporary`, flushes it and renames it to `target`; an existing `target` is
// kept and the result is EEXIST. Returns 0 or the system's error code;
// an error before the rename leaves nothing under either name. Whatever a killed earlier write
// left under `temporary` goes first.
int WriteDurably(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::span<const std::uint8_t> bytes);

// Removes `path` and makes the removal last; 0 or the system's error code.
int RemoveDurably(const std::filesystem::path& path);

// Makes the folder `path` and makes its entry in its parent last; 0, EEXIST where something
// stands there already, or the system's error code.
int MakeFolderDurably(const std::filesystem::path& path);

// Renames `from` to `to`, where nothing stands yet, and makes it last; 0, EEXIST or the system's
// error code.
int MoveDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// What a name in a folder stands for, its last link not followed.
enum class Entry { kMissing, kPlainFile, kPlainFolder, kLink, kOther };
Entry EntryAt(const std::filesystem::path& path);

// A small file read whole, only where it is a plain file of at most `limit` bytes: never
// through a link, never waiting on a pipe or a device.
struct PlainFileRead {
  enum class Status { kRead, kMissing, kLink, kFolder, kNotPlain, kTooLarge, kError };
  Status status = Status::kMissing;
  int error = 0;  // the system's error code, for kError
  std::uint64_t size = 0;
  std::vector<std::uint8_t> bytes;
};
PlainFileRead ReadPlainFile(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace osv
