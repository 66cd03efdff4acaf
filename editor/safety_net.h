// The player's safety net, without a toolkit: the backups of the shown save listed with what
// restoring each would change, a restore that asks first and then writes through the save's
// session (so that it is itself backed up and can be undone), and the shown save compared with
// any other. Views show the lists and turn the player's choices into these commands.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/outcome.h"
#include "savefile/save_session.h"

namespace osv::editor {

struct BackupLine {
  std::filesystem::path path;
  std::string time;
  std::string summary;             // what restoring it would change, in one line
  std::vector<std::string> lines;  // the same in full; empty when it cannot be compared
  bool restorable = false;         // of the save's length, and different from it
};

struct BackupList {
  std::string heading;
  std::vector<BackupLine> backups;  // newest first
  Outcome outcome;                  // what could not be read
};

// The backups of `save`, each compared with the save as it is now.
BackupList ListBackups(SaveRun& run, const std::filesystem::path& save);

struct Comparison {
  std::string heading;
  std::vector<std::string> lines;  // every difference, or the one line that there is none
  Outcome outcome;                 // what could not be read
};

// What tells `other` apart from `save`, in the windows' words.
Comparison Compare(const std::filesystem::path& save, const std::filesystem::path& other);

// One restore from its question to its end. Restore asks; Answer(true) writes, and asks again
// when another program changed the save since it was read (OK then overwrites only that).
class Restorer {
 public:
  explicit Restorer(SaveRun& run) : run_(run) {}

  Outcome Restore(const std::filesystem::path& save, const BackupLine& backup);
  Outcome Answer(bool ok);
  // Whether the last answer wrote the backup over the save.
  bool restored() const { return restored_; }

 private:
  SaveRun& run_;
  std::unique_ptr<SaveSession> session_;
  std::vector<std::uint8_t> bytes_;
  std::optional<OverwriteToken> token_;
  bool restored_ = false;
};

}  // namespace osv::editor
