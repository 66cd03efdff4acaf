// The whole copies of a save made before its first write in a run.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

namespace osv {

class SaveFile;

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
  // The copy made for `save` in this run, or an empty path.
  std::filesystem::path BackupOf(const std::filesystem::path& save) const;

 private:
  Clock now_;
  std::map<std::filesystem::path, std::filesystem::path> made_;
};

}  // namespace osv
