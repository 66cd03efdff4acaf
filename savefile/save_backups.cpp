#include "savefile/save_backups.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "savefile/failure.h"
#include "savefile/safety.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

// A backup name's ending: ".<YYYYMMDD>-<HHMMSS>.bak", or "…-<N>.bak" for the N-th of one second.
struct Stamp {
  std::string suffix;  // from the dot before the date on
  std::string digits;  // YYYYMMDDHHMMSS
  int attempt = 1;
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::optional<Stamp> StampOf(std::string_view name) {
  constexpr std::string_view kEnd = ".bak";
  constexpr std::size_t kDate = 8;
  constexpr std::size_t kTime = 6;
  if (!name.ends_with(kEnd)) return {};
  const std::string_view body = name.substr(0, name.size() - kEnd.size());
  const std::size_t dot = body.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view stamp = body.substr(dot + 1);
  if (stamp.size() < kDate + 1 + kTime || stamp[kDate] != '-') return {};
  const std::string_view date = stamp.substr(0, kDate);
  const std::string_view time = stamp.substr(kDate + 1, kTime);
  std::string_view rest = stamp.substr(kDate + 1 + kTime);
  if (!AllDigits(date) || !AllDigits(time)) return {};
  int attempt = 1;
  if (!rest.empty()) {
    if (rest[0] != '-' || !AllDigits(rest.substr(1)) || rest.size() > 6) return {};
    attempt = std::stoi(std::string(rest.substr(1)));
  }
  return Stamp{std::string(name.substr(dot)), std::string(date) + std::string(time), attempt};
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
  const auto fail = [&] {
    throw Failure(Failure::kFileError,
                  "无法读取备份文件夹\"" + PathText(folder) + "\": " + DescribeSystemError(error));
  };
  if (error) fail();
  for (const std::filesystem::directory_entry& entry : entries) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = FileDisplayName(entry.path());
    const std::optional<Stamp> stamp = StampOf(name);
    // The name the backups of this save get with this ending: a save whose name merely begins
    // like this one's is another save.
    if (!stamp || FileDisplayName(BesideInBackup(save, stamp->suffix)) != name) continue;
    found.push_back({*stamp, {entry.path(), ShownTime(stamp->digits)}});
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
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    throw Failure(Failure::kFileError, "无法打开" + what + "\"" + PathText(path) + "\"");
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure(Failure::kFileError, "无法读取" + what + "\"" + PathText(path) + "\"");
  return bytes;
}

}  // namespace osv
