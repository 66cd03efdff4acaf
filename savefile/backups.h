// The whole copies of a save made before its first write in a run.
#pragma once

#include <filesystem>
#include <map>

namespace osv {

class SaveFile;

// Backups go to the backup folder, named "<file name>.<date-time>.bak"; an existing backup is
// never overwritten.
class BackupKeeper {
 public:
  // Copies the open save, read through its handle, the first time it is called for that file;
  // the copy is whole (written under a temporary name, flushed, renamed) or absent. Throws
  // Failure naming the backup and the cause when it cannot be made, so that the caller writes
  // nothing.
  void EnsureBackup(SaveFile& save);
  // The copy made for `save` in this run, or an empty path.
  std::filesystem::path BackupOf(const std::filesystem::path& save) const;

 private:
  std::map<std::filesystem::path, std::filesystem::path> made_;
};

}  // namespace osv
