#include "savefile/guarded_save.h"

#include "savefile/backups.h"
#include "savefile/failure.h"
#include "savefile/planned_writes.h"
#include "savefile/save_file.h"
#include "savefile/save_messages.h"
#include "savefile/seen_bytes.h"

namespace osv {

GuardedSave::GuardedSave(SaveFile& file, const PlannedWrites& writes, JournalledStep step)
    : file_(file), writes_(writes), step_(step), regions_(writes.Regions()) {
  if (!file_.linkTarget().empty()) {
    throw Failure(Failure::kFileError,
                  messages::LinkRefused(file_.DisplayName(), file_.linkTarget()));
  }
  if (!file_.writable()) file_.Fail("写入", FileFault::kReadOnly);
  if (!file_.Lock(SaveFile::kWriterWait)) file_.Fail("写入", FileFault::kAnotherWriter);
  try {
    RequireSameFile();
  } catch (...) {
    file_.Unlock();
    throw;
  }
}

GuardedSave::~GuardedSave() { file_.Unlock(); }

void GuardedSave::RequireSameFile() const {
  const auto atPath = SaveFile::IdentityAt(file_.path());
  if (!atPath || *atPath != file_.Identity()) file_.Fail("写入", FileFault::kGone);
  // Every region lies inside a file of the size that opening accepted.
  const std::int64_t size = file_.CurrentSize();
  if (size < file_.openedSize()) file_.Fail("写入", FileFault::kOutsideFile);
  if (size > file_.openedSize()) file_.Fail("写入", FileFault::kSizeChanged);
}

std::vector<std::vector<std::uint8_t>> GuardedSave::ReadRegions() const {
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const layout::Region& region : regions_) {
    bytes.push_back(ReadUntracked(file_, region.offset, static_cast<std::size_t>(region.length)));
  }
  return bytes;
}

bool GuardedSave::ChangedSince(const SeenBytes& seen) {
  compared_ = ReadRegions();
  for (std::size_t i = 0; i < regions_.size(); ++i) {
    if (seen.DiffersFrom(regions_[i].offset, (*compared_)[i])) return true;
  }
  return false;
}

bool GuardedSave::Write(BackupKeeper& backups) {
  // Space first: a save that a full disk refuses leaves no backup behind.
  try {
    file_.ReserveSpace(regions_);
  } catch (const Failure& failure) {
    throw Failure(Failure::kFileError, messages::Untouched(failure.description()));
  }
  if (!compared_) compared_ = ReadRegions();
  backups.EnsureBackup(file_);
  const SaveJournal journal(file_, writes_, step_);
  // The last look, right before the first write: the flushes above take milliseconds, and a
  // game that takes no lock may have written in them.
  if (ReadRegions() != *compared_) {
    journal.Remove();
    return false;
  }
  try {
    writes_.PerformOn(file_);
    // The game may have replaced or cut the file meanwhile without asking for our lock.
    RequireSameFile();
    file_.Flush();
  } catch (const Failure& failure) {
    try {
      journal.PutBack(file_);
    } catch (const Failure& putBack) {
      throw Failure(Failure::kFileError,
                    messages::PartlyWritten(failure.description(), putBack.description(),
                                            backups.BackupOf(file_.path()), journal.path()));
    }
    journal.Remove();
    throw Failure(Failure::kFileError, messages::PutBack(failure.description()));
  }
  if (const int error = journal.Remove(); error != 0) {
    throw Failure(Failure::kFileError,
                  messages::JournalNotRemoved(file_.DisplayName(), journal.path(),
                                              DescribeSystemError(error)));
  }
  return true;
}

}  // namespace osv
