#include "savefile/safety.h"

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

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

void SeenBytes::Note(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes_[offset + static_cast<std::int64_t>(i)] = bytes[i];
  }
}

bool SeenBytes::Covers(std::span<const layout::Region> regions) const {
  for (const layout::Region& region : regions) {
    const auto first = bytes_.lower_bound(region.offset);
    const auto last = bytes_.lower_bound(region.end());
    // Offsets are unique keys, so the region is whole when it holds as many as it is long.
    if (std::distance(first, last) != region.length) return false;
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
  for (const layout::Region& region : regions) {
    auto first = bytes_.lower_bound(region.offset);
    const auto last = bytes_.lower_bound(region.end());
    while (first != last) {
      // One read per run of consecutive seen bytes.
      auto runEnd = std::next(first);
      while (runEnd != last && runEnd->first == std::prev(runEnd)->first + 1) ++runEnd;
      const auto length = static_cast<std::size_t>(std::prev(runEnd)->first - first->first + 1);
      const auto now = file.ReadAt(first->first, length);
      for (std::size_t i = 0; i < length; ++i, ++first) {
        if (now[i] != first->second) return true;
      }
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
