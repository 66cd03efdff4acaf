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
  for (char8_t& c : extension)
    c = static_cast<char8_t>(std::tolower(static_cast<unsigned char>(c)));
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

// The names of the files ListSaveFiles offers in `folder`, in the system's order; an error when
// the folder cannot be listed.
std::error_code ListedNames(const std::filesystem::path& folder,
                            std::vector<std::filesystem::path>& names) {
#ifdef _WIN32
  // The C library's folder listing stops at MAX_PATH characters; the system's own does not.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND
               ? std::error_code()
               : std::error_code(static_cast<int>(code), std::system_category());
  }
  constexpr DWORD kNotListed = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  do {
    const std::filesystem::path name(found.cFileName);
    if ((found.dwFileAttributes & kNotListed) == 0 && IsSaveFileName(name)) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return {};
#else
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (IsListedFile(*entry)) names.push_back(entry->path().filename());
  }
  return error;
#endif
}

// What `path` is, by the system's own look: a missing path, a folder, or a file (listed tells
// whether ListSaveFiles would offer it). The C library's look gives up beyond MAX_PATH characters
// on Windows.
struct PathKind {
  bool exists = false;
  bool folder = false;
  bool listed = false;
  std::error_code error;  // set when the path could not be looked at
};

PathKind LookAt(const std::filesystem::path& path) {
  PathKind kind;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      kind.error = std::error_code(static_cast<int>(code), std::system_category());
    }
    return kind;
  }
  kind.exists = true;
  kind.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  kind.listed = !kind.folder && IsListedFile(std::filesystem::directory_entry(path, kind.error));
  kind.error.clear();
#else
  const std::filesystem::directory_entry entry(path, kind.error);
  if (kind.error || !entry.exists(kind.error)) {
    if (kind.error == std::errc::no_such_file_or_directory ||
        kind.error == std::errc::not_a_directory) {
      kind.error.clear();
    }
    return kind;
  }
  kind.exists = true;
  kind.folder = entry.is_directory(kind.error);
  kind.listed = !kind.folder && IsListedFile(entry);
#endif
  return kind;
}

}  // namespace

std::vector<std::filesystem::path> ListSaveFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  if (ListedNames(folder, names)) names.clear();
  return names;
}

SaveLocation LocateSaves(const std::filesystem::path& given) {
  std::error_code error;
  // A \\?\ path is absolute already; made absolute again, it is no path.
  const bool unlimited = given.native().starts_with(std::filesystem::path("\\\\?\\").native());
  const std::filesystem::path path = unlimited ? given : std::filesystem::absolute(given, error);
  const std::string shown = Quoted(given);
  const PathKind kind = LookAt(path);
  if (kind.error) return {{}, {}, "无法读取" + shown + ": " + DescribeSystemError(kind.error)};
  if (!kind.exists) return {{}, {}, "找不到" + shown};
  if (kind.folder) {
    std::vector<std::filesystem::path> names;
    error = ListedNames(path, names);
    if (error) return {{}, {}, "无法读取文件夹" + shown + ": " + DescribeSystemError(error)};
    return {path, {}, {}};
  }
  if (!kind.listed) return {{}, {}, shown + "既不是文件夹, 也不是.osv存档文件"};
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
