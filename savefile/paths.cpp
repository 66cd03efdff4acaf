/*
 * Keeps path text in UTF-8 on every platform by passing through char8_t strings, and opens C
 * streams from such paths.
 */
#include "savefile/paths.h"

namespace osv {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string FileDisplayName(const std::filesystem::path& path) { return PathText(path.filename()); }

OwnedFile OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  // Widening char by char is enough for plain ASCII modes such as "rb".
  const std::wstring wide(mode, mode + std::char_traits<char>::length(mode));
  return OwnedFile(_wfopen(path.c_str(), wide.c_str()), std::fclose);
#else
  // A failed open gives a null pointer, for which unique_ptr never calls fclose.
  return OwnedFile(std::fopen(path.c_str(), mode), std::fclose);
#endif
}

}  // namespace osv
