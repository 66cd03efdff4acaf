// The chosen save file, shared by the main window (which sets it) and the item editor.
#pragma once

#include <filesystem>

namespace osv {

// Full path of the current save file; empty until the first file is chosen successfully.
std::filesystem::path& SavePath();

}  // namespace osv
