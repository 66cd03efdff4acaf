#include "savefile/backups.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "savefile/backup_folder.h"
#include "savefile/conversions.h"
#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/save_file.h"
#include "savefile/save_messages.h"
#include "savefile/seen_bytes.h"

namespace osv {
namespace {

std::string Timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

void BackupKeeper::EnsureBackup(SaveFile& save) {
  if (made_.contains(save.path())) return;
  std::string stamp = ".";
  stamp += Timestamp();
  std::filesystem::path backup = BesideInBackup(save.path(), stamp + ".bak");
  const auto fail = [&](const std::string& cause) {
    throw Failure(Failure::kFileError,
                  messages::BackupFailed(backup, cause));
  };
  if (const std::string cause = MakeBackupFolder(save.path()); !cause.empty()) fail(cause);
  // Copied from the open file, not by path: the path may name another file by now.
  const std::vector<std::uint8_t> bytes =
      ReadUntracked(save, 0, static_cast<std::size_t>(save.CurrentSize()));
  const std::filesystem::path temporary = BesideInBackup(save.path(), ".bak.part");
  for (int attempt = 2;; ++attempt) {
    const int result = WriteDurably(temporary, backup, bytes);
    if (result == 0) break;
    if (result != EEXIST) fail(DescribeSystemError(result));
    backup = BesideInBackup(save.path(), stamp + "-" + NumberToText(attempt) + ".bak");
  }
  made_.emplace(save.path(), backup);
}

std::filesystem::path BackupKeeper::BackupOf(const std::filesystem::path& save) const {
  const auto found = made_.find(save);
  return found == made_.end() ? std::filesystem::path() : found->second;
}

}  // namespace osv
