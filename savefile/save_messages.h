// Every text of the save's mechanics that the player reads, made from what the mechanics report:
// the handle's and the guards' refusals and failures, and what an opening did about a journal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "savefile/durable_file.h"
#include "savefile/layout.h"

namespace osv::messages {

// "<action>存档文件"<save>"失败: <cause>".
std::string FileFailed(const std::string& action, const std::string& save,
                       const std::string& cause);
std::string TooShort(const std::string& save, std::int64_t size);
std::string LinkRefused(const std::string& save, const std::filesystem::path& target);
// The cause where the backup folder is something else than a plain folder.
std::string NotAPlainFolder(const std::filesystem::path& folder, Entry entry);
std::string BackupFailed(const std::filesystem::path& backup, const std::string& cause);
std::string JournalFailed(const std::filesystem::path& journal, const std::string& cause);
// The cause where something stands under the journal's name before a save.
std::string JournalPlaceTaken(Entry entry);
// A failure before the first write, and one after which the old bytes are back.
std::string Untouched(const std::string& failure);
std::string PutBack(const std::string& failure);
std::string PartlyWritten(const std::string& failure, const std::string& putBackFailure,
                          const std::filesystem::path& backup,
                          const std::filesystem::path& journal);
std::string JournalNotRemoved(const std::string& save, const std::filesystem::path& journal,
                              const std::string& cause);

// What an opening did about the journal beside its save.
struct Recovery {
  enum class Outcome {
    kRolledBack,     // every piece held the save's bytes or ours: `restored` put back
    kPartly,         // `restored` put back, `left` written by another program since
    kDamaged,        // set aside unread: unreadable, or beyond its step's reach
    kChanged,        // set aside: the file changed outside the pieces since
    kForeign,        // set aside: written for another file
    kOddEntry,       // no plain file under the journal's name (or `size` bytes, too large)
    kUnreadable,     // `cause`
    kReadOnly,       // not put back: the file is read-only
    kPutBackFailed,  // not put back: `cause`
  };
  Outcome outcome = Outcome::kRolledBack;
  std::filesystem::path journal;
  std::filesystem::path aside;  // where a set-aside journal went; empty where it stayed
  std::filesystem::path backups;
  Entry entry = Entry::kPlainFile;
  std::uint64_t size = 0;
  std::vector<layout::Region> restored;
  std::vector<layout::Region> left;
  std::string cause;
};
std::string RecoveryNotice(const std::string& save, const Recovery& recovery);

}  // namespace osv::messages
