#include "savefile/guarded_save.h"

#include "savefile/failure.h"
#include "savefile/planned_writes.h"
#include "savefile/backups.h"
#include "savefile/seen_bytes.h"
#include "savefile/save_file.h"

namespace osv {

GuardedSave::GuardedSave(SaveFile& file, const PlannedWrites& writes, JournalledStep step)
    : file_(file), writes_(writes), step_(step), regions_(writes.Regions()) {
  if (!file_.linkTarget().empty()) {
    throw Failure(Failure::kFileError,
                  "写入存档文件\"" + file_.DisplayName() + "\"失败: 它是指向\"" +
                      PathText(file_.linkTarget()) +
                      "\"的符号链接, 存档不会经由链接写入; 要修改, 请直接打开它指向的文件");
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
    throw Failure(Failure::kFileError, failure.description() + "。存档没有被修改。");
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
                    failure.description() + "。存档可能只写入了一部分, 恢复原来的内容也失败了 (" +
                        putBack.description() + ")。备份在\"" +
                        PathText(backups.BackupOf(file_.path())) + "\", 保存日志在\"" +
                        PathText(journal.path()) + "\", 下次打开这个存档时会用日志恢复。");
    }
    journal.Remove();
    throw Failure(Failure::kFileError,
                  failure.description() + "。已恢复写入之前的内容, 存档没有被修改。");
  }
  if (const int error = journal.Remove(); error != 0) {
    throw Failure(Failure::kFileError,
                  "存档\"" + file_.DisplayName() + "\"已写入, 但无法删除保存日志\"" +
                      PathText(journal.path()) + "\": " + DescribeSystemError(error) +
                      "。请删除这个日志, 否则下次打开存档时会恢复为保存之前的内容。");
  }
  return true;
}

}  // namespace osv
