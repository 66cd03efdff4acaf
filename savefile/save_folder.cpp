#include "savefile/save_folder.h"

#include <cctype>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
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

}  // namespace osv
