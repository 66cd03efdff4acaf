// The old and the new bytes of a save, kept in its backup folder while the save is written, so
// that a save cut short (a killed process, a power cut) is put back as it was the next time any
// of our programs opens the file. The journal knows its save by content: the bytes outside its
// pieces, and each byte of a piece holding its old value or one that the save writes there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savefile/layout.h"

namespace osv {

class PlannedWrites;
class SaveFile;

// What a journalled step may write, and so where a journal's pieces may lie.
enum class JournalledStep : std::uint8_t {
  kSave = 1,       // the layout's writable bytes
  kWholeFile = 2,  // any byte of the file (a backup put back over it)
};

class SaveJournal {
 public:
  // "<file name>.journal" in the backup folder of `save`.
  static std::filesystem::path PathFor(const std::filesystem::path& save);

  // Writes the bytes that the planned `writes` will change in the open, locked `file`, as they
  // are now, and the writes, with a digest of the rest of the file, and flushes it. Throws
  // Failure; the save is untouched then.
  SaveJournal(SaveFile& file, const PlannedWrites& writes, JournalledStep step);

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

// What a journal found beside a save says is to be done with the file's bytes.
struct JournalVerdict {
  enum class Kind {
    kRollBack,  // the save this journal was written for, cut short: put `putBack` back
    kDamaged,   // unreadable, or pieces outside what its step may write
    kChanged,   // the same file, changed outside the pieces since
    kForeign,   // another file: replaced since, or the journal came from elsewhere
  };
  struct Write {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
  };
  Kind kind = Kind::kDamaged;
  std::vector<Write> putBack;          // pieces that our writes changed, with their old bytes
  std::vector<layout::Region> left;    // pieces that hold neither: a later write of another
  std::vector<layout::Region> intact;  // pieces that still hold their old bytes
};

// The journal of `writes` over a file that holds `file` and is file number `fileNumber` on its
// disk, or nothing where a write lies beyond what `step` may write.
std::optional<std::vector<std::uint8_t>> EncodeJournal(JournalledStep step,
                                                       std::uint64_t fileNumber,
                                                       std::span<const std::uint8_t> file,
                                                       const PlannedWrites& writes);

// Judges `journal` against the whole of a file that holds `file` and is file number
// `fileNumber` on its disk. Every write of the verdict lies inside what the journal's step may
// write.
JournalVerdict JudgeJournal(std::span<const std::uint8_t> journal,
                            std::span<const std::uint8_t> file, std::uint64_t fileNumber);

// Whether the journal of an interrupted save waits beside `save`, to be put back when it opens.
bool JournalWaits(const std::filesystem::path& save);

}  // namespace osv
