#include "savefile/save_backups.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string_view>
#include <system_error>

#include "savefile/failure.h"
#include "savefile/backup_folder.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

// A backup name's ending: ".<YYYYMMDD>-<HHMMSS>.<mmm>.bak", or as older runs named them,
// ".<YYYYMMDD>-<HHMMSS>.bak" and "…-<N>.bak" for the N-th of one second.
struct Stamp {
  std::string suffix;  // from the dot before the date on
  std::string digits;  // YYYYMMDDHHMMSSmmm
  int attempt = 1;
};

std::optional<Stamp> StampOf(const std::string& name) {
  static const std::regex kEnding(
      R"(\.([0-9]{8})-([0-9]{6})(?:\.([0-9]{3})|-([0-9]{1,6}))?\.bak$)");
  std::smatch match;
  if (!std::regex_search(name, match, kEnding)) return {};
  const std::string milliseconds = match[3].matched ? match[3].str() : "000";
  const int attempt = match[4].matched ? std::stoi(match[4].str()) : 1;
  return Stamp{match[0].str(), match[1].str() + match[2].str() + milliseconds, attempt};
}

std::string ShownTime(const std::string& digits) {
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) + " " +
         digits.substr(8, 2) + ":" + digits.substr(10, 2) + ":" + digits.substr(12, 2);
}

}  // namespace

std::vector<BackupEntry> ListBackups(const std::filesystem::path& save) {
  const std::filesystem::path folder = BackupFolderOf(save);
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return {};
  struct Found {
    Stamp stamp;
    BackupEntry entry;
  };
  std::vector<Found> found;
  std::filesystem::directory_iterator entries(folder, error);
  // Stepped with an error code: a folder that cannot be read further is told, not thrown past.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::directory_entry& entry = *entries;
    std::error_code kind;
    if (!entry.is_regular_file(kind)) continue;
    const std::string name = FileDisplayName(entry.path());
    const std::optional<Stamp> stamp = StampOf(name);
    // The name the backups of this save get with this ending: a save whose name merely begins
    // like this one's is another save.
    if (!stamp || FileDisplayName(BesideInBackup(save, stamp->suffix)) != name) continue;
    found.push_back({*stamp, {entry.path(), ShownTime(stamp->digits)}});
  }
  if (error) {
    throw Failure(Failure::kFileError,
                  "无法读取备份文件夹\"" + PathText(folder) + "\": " + DescribeSystemError(error));
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.stamp.digits != b.stamp.digits) return a.stamp.digits > b.stamp.digits;
    return a.stamp.attempt > b.stamp.attempt;
  });
  std::vector<BackupEntry> backups;
  for (Found& each : found) backups.push_back(std::move(each.entry));
  return backups;
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path,
                                        const std::string& what) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw Failure(Failure::kFileError,
                  "无法读取" + what + "\"" + PathText(path) + "\": 不存在或不是文件");
  }
  // Far more than any save: a file picked by mistake is refused rather than read into memory.
  constexpr std::uintmax_t kLargest = 16u << 20;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kLargest) {
    throw Failure(Failure::kFileError, what + "\"" + PathText(path) + "\"有 " +
                                           std::to_string(size) + " 字节, 太大, 不是存档");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    throw Failure(Failure::kFileError, "无法打开" + what + "\"" + PathText(path) + "\"");
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw Failure(Failure::kFileError, "无法读取" + what + "\"" + PathText(path) + "\"");
  }
  return bytes;
}

}  // namespace osv
