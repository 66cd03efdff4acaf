#include "win32/long_path.h"

#include <windows.h>

#include <system_error>

namespace osv {

std::filesystem::path Unlimited(const std::filesystem::path& path) {
  if (path.native().starts_with(L"\\\\")) return path;  // \\?\ or a network path already
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  // Short enough that the "save" folder and a save's name still fit.
  if (absolute.native().size() < MAX_PATH - 12) return absolute;
  return std::filesystem::path(L"\\\\?\\" + absolute.lexically_normal().native());
}

}  // namespace osv
