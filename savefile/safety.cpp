#include "savefile/safety.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/save_file.h"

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

void SeenBytes::Note(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  const auto first = static_cast<std::size_t>(offset);
  const std::size_t end = first + bytes.size();
  if (end > bytes_.size()) {
    bytes_.resize(end);
    seen_.resize(end);
  }
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(first));
  std::fill(seen_.begin() + static_cast<std::ptrdiff_t>(first),
            seen_.begin() + static_cast<std::ptrdiff_t>(end), true);
}

bool SeenBytes::Covers(std::span<const layout::Region> regions) const {
  for (const layout::Region& region : regions) {
    if (static_cast<std::size_t>(region.end()) > seen_.size()) return false;
    for (std::int64_t at = region.offset; at < region.end(); ++at) {
      if (!seen_[static_cast<std::size_t>(at)]) return false;
    }
  }
  return true;
}

bool SeenBytes::ChangedWithin(SaveFile& file, std::span<const layout::Region> regions) const {
  for (const layout::Region& region : regions) {
    // Read untracked: the comparison must not overwrite what it compares against.
    if (DiffersFrom(region.offset,
                    ReadUntracked(file, region.offset, static_cast<std::size_t>(region.length)))) {
      return true;
    }
  }
  return false;
}

bool SeenBytes::DiffersFrom(std::int64_t offset, std::span<const std::uint8_t> now) const {
  for (std::size_t i = 0; i < now.size(); ++i) {
    const auto at = static_cast<std::size_t>(offset) + i;
    if (at < seen_.size() && seen_[at] && bytes_[at] != now[i]) return true;
  }
  return false;
}

std::vector<std::uint8_t> ReadUntracked(SaveFile& file, std::int64_t offset, std::size_t count) {
  struct Pause {
    SaveFile& file;
    SeenBytes* tracking;
    ~Pause() { file.Track(tracking); }
  } pause{file, file.tracking()};
  file.Track(nullptr);
  return file.ReadAt(offset, count);
}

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
  std::string cause = "\"";
  cause.append(PathText(folder))
      .append("\"不是文件夹 (而是")
      .append(entry == Entry::kLink ? "一个符号链接" : "一个文件或设备")
      .append("), 备份和保存日志只写在普通的文件夹里");
  return cause;
}

void BackupKeeper::EnsureBackup(SaveFile& save) {
  if (!made_.contains(save.path())) MakeBackup(save);
}

void BackupKeeper::MakeBackup(SaveFile& save) {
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
                  "无法创建备份\"" + PathText(backup) + "\", 存档没有被修改: " + cause);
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
  made_.insert_or_assign(save.path(), backup);
}

std::filesystem::path BackupKeeper::BackupOf(const std::filesystem::path& save) const {
  const auto found = made_.find(save);
  return found == made_.end() ? std::filesystem::path() : found->second;
}

}  // namespace osv
