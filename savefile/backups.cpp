#include "savefile/backups.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <string>
#include <vector>

#include "savefile/backup_folder.h"
#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/save_file.h"
#include "savefile/save_messages.h"
#include "savefile/seen_bytes.h"

namespace osv {
namespace {

// "YYYYMMDD-HHMMSS.mmm" in local time: of one width, so that the names sort as the times do.
std::string Timestamp(std::chrono::system_clock::time_point when) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(milliseconds));
  return text;
}

}  // namespace

void BackupKeeper::EnsureBackup(SaveFile& save) {
  if (made_.contains(save.path())) return;
  auto when = std::chrono::floor<std::chrono::milliseconds>(now_());
  std::filesystem::path backup;
  // The first name from `when` on that no file has: taken names are skipped before any copy is
  // written, not found by writing one.
  const auto takeFreeName = [&] {
    for (std::error_code error;; when += std::chrono::milliseconds(1)) {
      // Appended, not "." + a temporary: GCC 12 warns falsely (-Wrestrict) on that.
      std::string suffix = ".";
      suffix += Timestamp(when);
      suffix += ".bak";
      backup = BesideInBackup(save.path(), suffix);
      if (!std::filesystem::exists(std::filesystem::symlink_status(backup, error))) return;
    }
  };
  takeFreeName();
  const auto fail = [&](const std::string& cause) {
    throw Failure(Failure::kFileError,
                  messages::BackupFailed(backup, cause));
  };
  if (const std::string cause = MakeBackupFolder(save.path()); !cause.empty()) fail(cause);
  // Copied from the open file, not by path: the path may name another file by now.
  const std::vector<std::uint8_t> bytes =
      ReadUntracked(save, 0, static_cast<std::size_t>(save.CurrentSize()));
  const std::filesystem::path temporary = BesideInBackup(save.path(), ".bak.part");
  for (;;) {
    const int result = WriteDurably(temporary, backup, bytes);
    if (result == 0) break;
    if (result != EEXIST) fail(DescribeSystemError(result));
    takeFreeName();  // another program took the name after it was looked at
  }
  made_.emplace(save.path(), backup);
}

std::filesystem::path BackupKeeper::BackupOf(const std::filesystem::path& save) const {
  const auto found = made_.find(save);
  return found == made_.end() ? std::filesystem::path() : found->second;
}

}  // namespace osv
