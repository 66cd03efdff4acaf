/*
 * Finds the backups of one save and reads whole files into memory. A file counts as a backup when
 * its name parses into a time stamp and, built again from the save's name and that stamp's ending,
 * comes out the same. So the listing depends on BesideInBackup naming files just as it does when
 * backups are written. The time shown and the order come from the names, not from the files' own
 * dates.
 */
#include "savefile/save_backups.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "savefile/backup_folder.h"
#include "savefile/failure.h"
#include "savefile/paths.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

// A backup name's ending: ".<YYYYMMDD>-<HHMMSS>.<mmm>.bak", or as older runs named them,
// ".<YYYYMMDD>-<HHMMSS>.bak" and "…-<N>.bak" for the N-th of one second.
struct Stamp {
  std::string suffix;  // from the dot before the date on
  std::string digits;  // YYYYMMDDHHMMSSmmm
  // Settles the order between names of one time; stays 1 where the name carries no number.
  int attempt = 1;
};

// False for empty text too, so a name ending in "-.bak" is refused before std::stoi could throw on
// it.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `text` ends in ".<YYYYMMDD>-<HHMMSS>"; then its digits.
std::optional<std::string> DateTimeAtEnd(std::string_view text) {
  // The dot, eight digits, the dash and six digits: 16 characters, the same 16 that StampOf steps
  // back by to find where the suffix begins.
  constexpr std::size_t kLength = 1 + 8 + 1 + 6;
  if (text.size() < kLength) return {};
  const std::string_view stamp = text.substr(text.size() - kLength);
  // Only the shape is checked, not whether month or hour are in range.
  if (stamp[0] != '.' || stamp[9] != '-' || !AllDigits(stamp.substr(1, 8)) ||
      !AllDigits(stamp.substr(10))) {
    return {};
  }
  return std::string(stamp.substr(1, 8)) + std::string(stamp.substr(10));
}

// Tries the three endings in turn and returns nothing for any other name. For
// "a.20261225-171023.045.bak" the suffix is ".20261225-171023.045.bak", the digits are
// "20261225171023045" and the attempt is 1.
std::optional<Stamp> StampOf(const std::string& name) {
  constexpr std::string_view kEnding = ".bak";
  if (!name.ends_with(kEnding)) return {};
  const std::string_view rest(name.data(), name.size() - kEnding.size());
  const auto stampFrom = [&](std::string_view before, std::string milliseconds,
                             int attempt) -> std::optional<Stamp> {
    const std::optional<std::string> dateTime = DateTimeAtEnd(before);
    if (!dateTime) return {};
    // Cut from the full name, so the suffix keeps whatever follows the time, ".bak" included.
    return Stamp{name.substr(before.size() - 16), *dateTime + milliseconds, attempt};
  };
  // Names without milliseconds get "000", which keeps all digit strings 17 long and so comparable
  // as text.
  if (auto plain = stampFrom(rest, "000", 1)) return plain;
  if (rest.size() > 4 && rest[rest.size() - 4] == '.' && AllDigits(rest.substr(rest.size() - 3))) {
    return stampFrom(rest.substr(0, rest.size() - 4), std::string(rest.substr(rest.size() - 3)), 1);
  }
  const std::size_t dash = rest.rfind('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view attempt = rest.substr(dash + 1);
  // Six digits at most, so std::stoi cannot overflow an int.
  if (attempt.size() > 6 || !AllDigits(attempt)) return {};
  return stampFrom(rest.substr(0, dash), "000", std::stoi(std::string(attempt)));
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
    // For the save "a.sav", the file "a.sav.old.20261225-171023.bak" parses well, but the name
    // built again is "a.sav.20261225-171023.bak", so it is skipped.
    const std::optional<Stamp> stamp = StampOf(name);
    // The name the backups of this save get with this ending: a save whose name merely begins
    // like this one's is another save.
    if (!stamp || FileDisplayName(BesideInBackup(save, stamp->suffix)) != name) continue;
    found.push_back({*stamp, {entry.path(), ShownTime(stamp->digits)}});
  }
  // Set by opening the folder or by a step; either one ends the loop, and a partial list is not
  // returned.
  if (error) {
    throw Failure(Failure::kFileError,
                  "无法读取备份文件夹\"" + PathText(folder) + "\": " + DescribeSystemError(error));
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.stamp.digits != b.stamp.digits) return a.stamp.digits > b.stamp.digits;
    // Compared as numbers, so that the 10th of a second comes before the 9th in this newest-first
    // order.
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
  // A size that cannot be told is let through here; opening or reading then decides.
  if (!error && size > kLargest) {
    throw Failure(Failure::kFileError, what + "\"" + PathText(path) + "\"有 " +
                                           std::to_string(size) + " 字节, 太大, 不是存档");
  }
  const OwnedFile in = OpenFile(path, "rb");
  if (!in) {
    throw Failure(Failure::kFileError, "无法打开" + what + "\"" + PathText(path) + "\"");
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[8192];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) {
    bytes.insert(bytes.end(), block, block + got);
  }
  // A count of zero from fread means either the end or an error; without this check a failed read
  // would pass for a shorter file.
  if (std::ferror(in.get())) {
    throw Failure(Failure::kFileError, "无法读取" + what + "\"" + PathText(path) + "\"");
  }
  return bytes;
}

}  // namespace osv
