#include "savefile/guarded_save.h"

#include "savefile/failure.h"
#include "savefile/safety.h"
#include "savefile/save_file.h"
#include "savefile/save_journal.h"

namespace osv {

GuardedSave::GuardedSave(SaveFile& file, std::vector<layout::Region> regions)
    : file_(file), regions_(std::move(regions)) {
  if (!file_.writable()) file_.Fail("写入", own_error::kReadOnly);
  if (!file_.Lock(kWriterWait)) file_.Fail("写入", own_error::kAnotherWriter);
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
  if (!atPath || *atPath != file_.Identity()) file_.Fail("写入", own_error::kGone);
  // Every region lies inside a file of the size that opening accepted.
  const std::int64_t size = file_.CurrentSize();
  if (size < file_.openedSize()) file_.Fail("写入", own_error::kOutsideFile);
  if (size > file_.openedSize()) file_.Fail("写入", own_error::kSizeChanged);
}

void GuardedSave::Write(BackupKeeper& backups, const std::function<void()>& writes,
                        Backup backup) {
  // Space first: a save that a full disk refuses leaves no backup behind.
  try {
    file_.ReserveSpace(regions_);
  } catch (const Failure& failure) {
    throw Failure(Failure::kFileError, failure.description() + "。存档没有被修改。");
  }
  if (backup == Backup::Always) {
    backups.MakeBackup(file_);
  } else {
    backups.EnsureBackup(file_);
  }
  const SaveJournal journal(file_, regions_);
  try {
    writes();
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
}

}  // namespace osv
