// The old bytes of a save, kept in its backup folder while the save is written, so that a save
// cut short (a killed process, a power cut) is put back as it was the next time any of our
// programs opens the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class SaveFile;

class SaveJournal {
 public:
  // "<file name>.journal" in the backup folder of `save`.
  static std::filesystem::path PathFor(const std::filesystem::path& save);

  // Writes the bytes that `regions` of the open, locked `file` hold now to its journal, with the
  // file's identity and size, and flushes it. Throws Failure; the save is untouched then.
  SaveJournal(SaveFile& file, std::span<const layout::Region> regions);

  // Writes the old bytes back into `file` and flushes it. Throws Failure.
  void PutBack(SaveFile& file) const;
  // Removes the journal; 0 or the system's error code.
  int Remove() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Piece {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
  };
  std::filesystem::path path_;
  std::vector<Piece> pieces_;
};

// Run when a save is opened: where the journal of an interrupted save lies beside it, puts the
// old bytes back (under the writers' lock) and removes the journal. Returns what the player is
// told about it, or "" when there was nothing to do.
std::string RecoverInterruptedSave(SaveFile& file);

}  // namespace osv
