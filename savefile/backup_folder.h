// The folder "backup" beside a save, which holds its backups and its journal, and the names in
// it. It is only ever a plain folder: a link or a file under that name is never written into.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace osv {

// The folder "backup" beside `save`, which holds its backups and its journal.
std::filesystem::path BackupFolderOf(const std::filesystem::path& save);

// Makes the backup folder beside `save` where it is missing: "" once it stands as a plain
// folder, else the cause (a link or a file there is never written into).
std::string MakeBackupFolder(const std::filesystem::path& save);

// "<file name of save><suffix>" in the backup folder, with the file name shortened (and told
// apart by a hash of it) where the whole would be too long a name for the file system.
std::filesystem::path BesideInBackup(const std::filesystem::path& save, std::string_view suffix);

}  // namespace osv
