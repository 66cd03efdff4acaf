// Where the saves are, and the save files a player can choose: the ordinary ".osv" files of the
// save folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace osv {

// File names (without folder) of the ordinary ".osv" files in `folder`, the extension compared
// without regard to case, in the order the system lists them. Folders, hidden and system files
// are left out; a folder that is missing or cannot be read gives none.
std::vector<std::filesystem::path> ListSaveFiles(const std::filesystem::path& folder);

// A folder or a save file the player names, on the command line or by dropping it onto the
// window: the folder to list and, for a save file, the name to choose in that listing.
struct SaveLocation {
  std::filesystem::path folder;
  std::filesystem::path file;  // empty for a folder
  std::string problem;         // the player's message when the path cannot be used, else empty
};
// A relative `given` counts from the current folder. A path that is missing, neither a folder
// nor a save file ListSaveFiles would offer, or that cannot be read gives only a problem.
SaveLocation LocateSaves(const std::filesystem::path& given);

// The folder listed at start-up: the "save" folder beside the program when one stands there (the
// portable layout), otherwise "save" in the player's own data folder `userDataDir`, made when
// missing. A folder that cannot be made still comes back, with the problem; its list is empty.
SaveLocation StartSaveFolder(const std::filesystem::path& programDir,
                             const std::filesystem::path& userDataDir);

}  // namespace osv
