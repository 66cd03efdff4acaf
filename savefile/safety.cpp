#include "savefile/safety.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <system_error>

#include "savefile/conversions.h"
#include "savefile/save_file.h"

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
  // The comparison reads must not overwrite what is being compared against.
  struct Pause {
    SaveFile& file;
    SeenBytes* tracking;
    ~Pause() { file.Track(tracking); }
  } pause{file, file.tracking()};
  file.Track(nullptr);
  const auto seen = [this](std::int64_t at) {
    return static_cast<std::size_t>(at) < seen_.size() && seen_[static_cast<std::size_t>(at)];
  };
  for (const layout::Region& region : regions) {
    for (std::int64_t first = region.offset; first < region.end();) {
      if (!seen(first)) {
        ++first;
        continue;
      }
      // One read per run of consecutive seen bytes.
      std::int64_t end = first + 1;
      while (end < region.end() && seen(end)) ++end;
      const auto now = file.ReadAt(first, static_cast<std::size_t>(end - first));
      if (!std::equal(now.begin(), now.end(),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(first))) {
        return true;
      }
      first = end;
    }
  }
  return false;
}

void BackupKeeper::EnsureBackup(const std::filesystem::path& save) {
  if (made_.contains(save)) return;
  const std::filesystem::path folder = save.parent_path() / "backup";
  const std::string stem = FileDisplayName(save) + "." + Timestamp();
  std::filesystem::path backup = folder / (stem + ".bak");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (int attempt = 2; !error; ++attempt) {
    if (std::filesystem::copy_file(save, backup, std::filesystem::copy_options::none, error)) {
      made_.emplace(save, backup);
      return;
    }
    if (error != std::errc::file_exists) break;
    error.clear();
    backup = folder / (stem + "-" + NumberToText(attempt) + ".bak");
  }
  const int cause = error.value();
  std::filesystem::remove(backup, error);  // never leave half a copy behind
  throw Failure(Failure::kFileError, "无法创建备份\"" + PathText(backup) +
                                         "\", 存档没有被修改: " + DescribeSystemError(cause));
}

std::filesystem::path BackupKeeper::BackupOf(const std::filesystem::path& save) const {
  const auto found = made_.find(save);
  return found == made_.end() ? std::filesystem::path() : found->second;
}

}  // namespace osv
