// Two guards around every write to a save: a copy of the file taken before its first write in a
// run, and a check that the bytes about to be overwritten are still the ones the editor read
// (the game or another program may have saved meanwhile).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class SaveFile;

// The bytes of one save file as an editor last read or wrote them.
class SeenBytes {
 public:
  void Note(std::int64_t offset, std::span<const std::uint8_t> bytes);
  // Whether every byte of `regions` has been seen.
  bool Covers(std::span<const layout::Region> regions) const;
  // Whether any seen byte inside `regions` now differs in the file.
  bool ChangedWithin(SaveFile& file, std::span<const layout::Region> regions) const;
  // Whether any seen byte differs from `now`, which the file holds at `offset`.
  bool DiffersFrom(std::int64_t offset, std::span<const std::uint8_t> now) const;

 private:
  // Indexed by file offset, as far as the furthest byte seen: a save's regions lie within its
  // first few kilobytes, and a command reads thousands of bytes one record at a time.
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> seen_;
};

// The folder "backup" beside `save`, which holds its backups and its journal.
std::filesystem::path BackupFolderOf(const std::filesystem::path& save);

// Makes the backup folder beside `save` where it is missing: "" once it stands as a plain
// folder, else the cause (a link or a file there is never written into).
std::string MakeBackupFolder(const std::filesystem::path& save);

// "<file name of save><suffix>" in the backup folder, with the file name shortened (and told
// apart by a hash of it) where the whole would be too long a name for the file system.
std::filesystem::path BesideInBackup(const std::filesystem::path& save, std::string_view suffix);

// Reads bytes of the open save without noting them as seen.
std::vector<std::uint8_t> ReadUntracked(SaveFile& file, std::int64_t offset, std::size_t count);

// Backups go to the backup folder, named "<file name>.<YYYYMMDD-HHMMSS.mmm>.bak" in local time
// to the millisecond; the name is one that no file has yet, found before the copy is written (the
// next millisecond where one is taken), so that the names sort as the backups were made and an
// existing backup is never overwritten.
class BackupKeeper {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit BackupKeeper(Clock now = std::chrono::system_clock::now) : now_(std::move(now)) {}

  // Copies the open save, read through its handle, the first time it is called for that file;
  // the copy is whole (written under a temporary name, flushed, renamed) or absent. Throws
  // Failure naming the backup and the cause when it cannot be made, so that the caller writes
  // nothing.
  void EnsureBackup(SaveFile& save);
  // The same, also when a copy was made earlier in the run: before a write that replaces the
  // whole file (a restore), whose state since that copy would otherwise be lost.
  void MakeBackup(SaveFile& save);
  // The copy made last for `save` in this run, or an empty path.
  std::filesystem::path BackupOf(const std::filesystem::path& save) const;

 private:
  Clock now_;
  std::map<std::filesystem::path, std::filesystem::path> made_;
};

}  // namespace osv
