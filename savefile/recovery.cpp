#include "savefile/recovery.h"

#include <cerrno>

#include "savefile/backup_folder.h"
#include "savefile/conversions.h"
#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/save_file.h"
#include "savefile/save_journal.h"
#include "savefile/seen_bytes.h"
#include "savefile/system_error.h"

namespace osv {
namespace {

using messages::Recovery;
using Outcome = Recovery::Outcome;

// The journal's size for a file of `size` bytes can be at most twice the file and its headers;
// anything larger is not one of ours, and is not read.
std::uint64_t JournalLimit(std::int64_t size) {
  return 2 * static_cast<std::uint64_t>(size) + (1u << 16);
}

// Renames a journal that does not fit aside, for whoever wants to look at it: its place, or
// empty where it could not be moved.
std::filesystem::path SetAside(const SaveFile& file, const std::filesystem::path& journal) {
  for (int attempt = 1;; ++attempt) {
    const auto aside = BesideInBackup(file.path(), ".journal." + NumberToText(attempt) + ".unused");
    const int error = MoveDurably(journal, aside);
    if (error == 0) return aside;
    if (error != EEXIST) return {};
  }
}

}  // namespace

std::optional<Recovery> RecoverInterruptedSave(SaveFile& file) {
  // A backup folder that is a link or a file is not ours: nothing in it is read or removed.
  Recovery recovery;
  recovery.backups = BackupFolderOf(file.path());
  if (EntryAt(recovery.backups) != Entry::kPlainFolder) return {};
  recovery.journal = SaveJournal::PathFor(file.path());
  recovery.entry = EntryAt(recovery.journal);
  if (recovery.entry == Entry::kMissing) return {};
  const auto found = [&](Outcome outcome) {
    recovery.outcome = outcome;
    return recovery;
  };
  if (recovery.entry != Entry::kPlainFile) return found(Outcome::kOddEntry);
  // A writer that holds the lock is saving now, and the journal is its own.
  if (!file.Lock(SaveFile::kWriterWait)) return {};
  struct Unlock {
    SaveFile& file;
    ~Unlock() { file.Unlock(); }
  } unlock{file};
  // Read again under the lock: the writer we waited for has removed its journal or replaced it.
  using Status = PlainFileRead::Status;
  const PlainFileRead read = ReadPlainFile(recovery.journal, JournalLimit(file.CurrentSize()));
  switch (read.status) {
    case Status::kRead: break;
    case Status::kMissing: return {};
    case Status::kTooLarge: recovery.size = read.size; return found(Outcome::kOddEntry);
    case Status::kError:
      recovery.cause = DescribeSystemError(read.error);
      return found(Outcome::kUnreadable);
    default:
      // Swapped for something else while we waited: left as it is.
      recovery.entry = EntryAt(recovery.journal);
      return found(Outcome::kOddEntry);
  }
  const std::vector<std::uint8_t> now =
      ReadUntracked(file, 0, static_cast<std::size_t>(file.CurrentSize()));
  const JournalVerdict verdict = JudgeJournal(read.bytes, now, file.Identity().file);
  switch (verdict.kind) {
    case JournalVerdict::Kind::kRollBack: break;
    case JournalVerdict::Kind::kDamaged:
    case JournalVerdict::Kind::kChanged:
    case JournalVerdict::Kind::kForeign:
      recovery.aside = SetAside(file, recovery.journal);
      return found(verdict.kind == JournalVerdict::Kind::kDamaged   ? Outcome::kDamaged
                   : verdict.kind == JournalVerdict::Kind::kChanged ? Outcome::kChanged
                                                                    : Outcome::kForeign);
  }
  if (!verdict.putBack.empty()) {
    if (!file.writable()) return found(Outcome::kReadOnly);
    try {
      for (const JournalVerdict::Write& write : verdict.putBack) {
        file.WriteAt(write.offset, write.bytes);
      }
      file.Flush();
    } catch (const Failure& failure) {
      recovery.cause = failure.description();
      return found(Outcome::kPutBackFailed);
    }
  }
  RemoveDurably(recovery.journal);
  for (const JournalVerdict::Write& write : verdict.putBack) {
    recovery.restored.push_back({write.offset, static_cast<std::int64_t>(write.bytes.size())});
  }
  recovery.left = verdict.left;
  return found(recovery.left.empty() ? Outcome::kRolledBack : Outcome::kPartly);
}

}  // namespace osv
