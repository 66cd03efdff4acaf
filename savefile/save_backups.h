// The backups of one save that its backup folder holds, found by the names BackupKeeper gives
// them (a long save name shortened as it shortens it), and whole-file reads of saves and backups
// for comparing them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace osv {

struct BackupEntry {
  std::filesystem::path path;
  std::string time;  // when it was made, as its name tells: "2026-12-25 17:10:23"
};

// Every backup of `save` in its backup folder, newest first; none when there is no folder.
// Throws Failure when the folder cannot be read.
std::vector<BackupEntry> ListBackups(const std::filesystem::path& save);

// Every byte of the file at `path`; `what` names it in the Failure thrown when it cannot be read
// (e.g. "备份").
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path, const std::string& what);

}  // namespace osv
