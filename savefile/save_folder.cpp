#include "savefile/save_folder.h"

#include <cctype>
#include <system_error>

#include "savefile/save_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace osv {
namespace {

bool IsSaveFileName(const std::filesystem::path& name) {
  const std::u8string text = name.u8string();
  if (text.empty() || text.front() == u8'.') return false;  // hidden by convention
  std::u8string extension = name.extension().u8string();
  for (char8_t& c : extension) c = static_cast<char8_t>(std::tolower(static_cast<unsigned char>(c)));
  return extension == u8".osv";  // the pattern "*.osv" of the original platform ignores case
}

bool IsListedFile(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error) || !IsSaveFileName(entry.path().filename())) return false;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(entry.path().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
#endif
  return true;
}

// Whether the file opens for reading; without streams, whose locale machinery the page would
// otherwise download.
bool OpensForReading(const std::filesystem::path& path) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
#endif
  return true;
}

// A path between quotes, for messages. Built by appending: GCC 12 warns falsely (-Wrestrict)
// on a literal + a temporary string.
std::string Quoted(const std::filesystem::path& path) {
  std::string text = "\"";
  text += PathText(path);
  text += '"';
  return text;
}

}  // namespace

std::vector<std::filesystem::path> ListSaveFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (IsListedFile(*entry)) names.push_back(entry->path().filename());
  }
  return names;
}

SaveLocation LocateSaves(const std::filesystem::path& given) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(given, error);
  const std::string shown = Quoted(given);
  const std::filesystem::directory_entry entry(path, error);
  if (error || !entry.exists(error)) {
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
      return {{}, {}, "无法读取" + shown + ": " + DescribeSystemError(error)};
    }
    return {{}, {}, "找不到" + shown};
  }
  if (entry.is_directory(error)) {
    std::filesystem::directory_iterator listing(path, error);
    if (error) return {{}, {}, "无法读取文件夹" + shown + ": " + DescribeSystemError(error)};
    return {path, {}, {}};
  }
  if (!IsListedFile(entry)) return {{}, {}, shown + "既不是文件夹, 也不是.osv存档文件"};
  if (!OpensForReading(path)) return {{}, {}, "无法读取存档文件" + shown};
  return {path.parent_path(), path.filename(), {}};
}

SaveLocation StartSaveFolder(const std::filesystem::path& programDir,
                             const std::filesystem::path& userDataDir) {
  std::error_code error;
  const std::filesystem::path portable = programDir / "save";
  if (std::filesystem::is_directory(portable, error)) return {portable, {}, {}};
  const std::filesystem::path own = userDataDir / "save";
  std::filesystem::create_directories(own, error);
  if (!error) return {own, {}, {}};
  const std::string shown = Quoted(own);
  return {own, {}, "无法创建存档文件夹" + shown + ": " + DescribeSystemError(error)};
}

}  // namespace osv
