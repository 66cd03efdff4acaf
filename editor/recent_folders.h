// The save folders a player opened last, most recent first, kept between runs in a small file of
// the player's own (one UTF-8 path a line), and the choice of the folder a start lists.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/outcome.h"

namespace osv::editor {

class RecentFolders {
 public:
  static constexpr std::size_t kMost = 8;

  // Reads the list kept in `file`; a missing or unreadable file gives an empty list.
  explicit RecentFolders(std::filesystem::path file);

  const std::vector<std::filesystem::path>& folders() const { return folders_; }
  // Puts `folder` first (once), keeps the first kMost and stores the list. A list that cannot be
  // stored is told; it is still remembered for this run.
  Outcome Remember(const std::filesystem::path& folder);
  // Leaves out the folders that no longer stand, and tells which.
  Outcome LeaveOutGone();

 private:
  Outcome Store();

  std::filesystem::path file_;
  std::vector<std::filesystem::path> folders_;
};

// The folder a start lists when no argument names one: the "save" folder beside the program when
// one stands there, else the folder opened last (when it still stands); else empty, and the
// player's own folder is listed.
std::filesystem::path StartFolder(const std::filesystem::path& programDir,
                                  const RecentFolders& recent);

}  // namespace osv::editor
