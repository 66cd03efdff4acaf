// The one way bytes reach a save. A writer
//   1. locks the open save (GuardedSave's constructor): another writer is waited for briefly,
//      then refused; a read-only file, a symbolic link, a file that is no longer the one its
//      path names, and a file whose size changed since it was opened are refused;
//   2. compares what it read with what the file holds now (ChangedSince), under the lock;
//   3. writes (Write): disk space, backup (only into a plain folder), journal of the old and
//      new bytes, a last look that the file still holds what was compared, the writes, flush,
//      journal removed. A write that fails puts the old bytes back at once.
// Nothing is written before every check that can refuse has passed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "savefile/layout.h"
#include "savefile/save_journal.h"

namespace osv {

class BackupKeeper;
class PlannedWrites;
class SaveFile;
class SeenBytes;

class GuardedSave {
 public:
  // Locks `file` for making `writes` (a caller may have locked it already, to read under the
  // lock too), or throws Failure (nothing written, nothing left locked). The lock ends with the
  // GuardedSave; `writes` must outlive it. A step of kWholeFile may write any byte of the file.
  GuardedSave(SaveFile& file, const PlannedWrites& writes,
              JournalledStep step = JournalledStep::kSave);
  ~GuardedSave();
  GuardedSave(const GuardedSave&) = delete;
  GuardedSave& operator=(const GuardedSave&) = delete;

  // Whether any byte of `seen` inside the writes' regions differs from what the file holds now;
  // what it holds now is what Write's last look expects.
  bool ChangedSince(const SeenBytes& seen);

  // Makes sure of the disk space, backs the save up (once a run), journals the regions, looks
  // once more, makes the writes and makes them last. False, with nothing written, when the last
  // look finds that another program changed the regions since ChangedSince (or since Write
  // began): compare and ask again. Throws Failure when anything fails: before the writes the
  // save is untouched; after a failed write the message says that the old bytes are back or, if
  // even that failed, that the save is partly written and where the backup and the journal
  // (which the next opening replays) are.
  bool Write(BackupKeeper& backups);

 private:
  // Refuses a save that is no longer the one its path names, or whose size has changed since
  // it was opened.
  void RequireSameFile() const;
  std::vector<std::vector<std::uint8_t>> ReadRegions() const;

  SaveFile& file_;
  const PlannedWrites& writes_;
  JournalledStep step_;
  std::vector<layout::Region> regions_;
  std::optional<std::vector<std::vector<std::uint8_t>>> compared_;
};

}  // namespace osv
