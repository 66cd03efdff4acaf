// The one way bytes reach a save. A writer
//   1. locks the open save (GuardedSave's constructor): another writer is waited for briefly,
//      then refused; a read-only file, a file that is no longer the one its path names, and a
//      file whose size changed since it was opened are refused;
//   2. compares what it read with what the file holds now (SeenBytes), under the lock;
//   3. writes (Write): disk space, backup, journal of the old bytes, the writes, flush, journal
//      removed. A write that fails puts the old bytes back at once.
// Nothing is written before every check that can refuse has passed.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class BackupKeeper;
class SaveFile;

class GuardedSave {
 public:
  enum class Backup {
    FirstWriteOfRun,  // a save: the file as it was before the run's first write
    Always,           // a restore: the file as it is now, which the restore replaces
  };

  // How long a writer waits for another one to finish.
  static constexpr std::chrono::milliseconds kWriterWait{3000};

  // Locks `file` for writing `regions` (a caller may have locked it already, to read under the
  // lock too), or throws Failure (nothing written, nothing left locked). The lock ends with
  // the GuardedSave.
  GuardedSave(SaveFile& file, std::vector<layout::Region> regions);
  ~GuardedSave();
  GuardedSave(const GuardedSave&) = delete;
  GuardedSave& operator=(const GuardedSave&) = delete;

  // Makes sure of the disk space, backs the save up (as `backup` says), journals the regions, runs
  // `writes` (which may write only inside the regions) and makes them last. Throws Failure when
  // anything fails: before the writes the save is untouched; after a failed write the message
  // says that the old bytes are back or, if even that failed, that the save is partly written
  // and where the backup and the journal (which the next opening replays) are.
  void Write(BackupKeeper& backups, const std::function<void()>& writes,
             Backup backup = Backup::FirstWriteOfRun);

 private:
  // Refuses a save that is no longer the one its path names, or whose size has changed since
  // it was opened.
  void RequireSameFile() const;

  SaveFile& file_;
  std::vector<layout::Region> regions_;
};

}  // namespace osv
