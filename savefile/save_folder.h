// The save files a player can choose: the ordinary ".osv" files of the save folder.
#pragma once

#include <filesystem>
#include <vector>

namespace osv {

// File names (without folder) of the ordinary ".osv" files in `folder`, the extension compared
// without regard to case, in the order the system lists them. Folders, hidden and system files
// are left out; a folder that is missing or cannot be read gives none.
std::vector<std::filesystem::path> ListSaveFiles(const std::filesystem::path& folder);

}  // namespace osv
