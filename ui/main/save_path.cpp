/*
 * Keeps one path for the whole program, built on the first call and shared by reference.
 */
#include "ui/main/save_path.h"

namespace osv {

std::filesystem::path& SavePath() {
  static std::filesystem::path path;
  return path;
}

}  // namespace osv
