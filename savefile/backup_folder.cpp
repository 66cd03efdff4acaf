#include "savefile/backup_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "savefile/durable_file.h"
#include "savefile/paths.h"
#include "savefile/save_messages.h"
#include "savefile/system_error.h"

namespace osv {
namespace {

// The longest file name that the file systems we meet take (bytes on POSIX, UTF-16 units on
// Windows: a UTF-8 byte count is never below the latter).
constexpr std::size_t kLongestName = 255;

// The longest beginning of UTF-8 `text` of at most `bytes` bytes that ends between characters.
std::string_view FirstBytesOfWholeCharacters(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::filesystem::path BackupFolderOf(const std::filesystem::path& save) {
  return save.parent_path() / "backup";
}

std::filesystem::path BesideInBackup(const std::filesystem::path& save, std::string_view suffix) {
  const std::string name = FileDisplayName(save);
  if (name.size() + suffix.size() <= kLongestName) {
    return BackupFolderOf(save) / PathFromUtf8(name + std::string(suffix));
  }
  // FNV-1a: two long names that share their beginning still get names of their own.
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char tag[16];
  std::snprintf(tag, sizeof tag, "~%08X", hash);
  const std::size_t room = kLongestName - suffix.size() - std::strlen(tag);
  const std::string kept(FirstBytesOfWholeCharacters(name, room));
  return BackupFolderOf(save) / PathFromUtf8(kept + tag + std::string(suffix));
}

std::string MakeBackupFolder(const std::filesystem::path& save) {
  const std::filesystem::path folder = BackupFolderOf(save);
  Entry entry = EntryAt(folder);
  if (entry == Entry::kMissing) {
    // A new folder's entry is lost in a power cut until the save's folder is flushed, and the
    // journal with it.
    const int error = MakeFolderDurably(folder);
    if (error != 0 && error != EEXIST) return DescribeSystemError(error);
    entry = EntryAt(folder);
  }
  // A link could lead the backups and the journal anywhere, and their removal with them.
  if (entry == Entry::kPlainFolder) return {};
  return messages::NotAPlainFolder(folder, entry);
}

}  // namespace osv
