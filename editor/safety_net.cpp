/*
 * Lists a save's backups with what each would change, compares two saves, and restores a backup.
 * Listing and restoring read the save through a session, while backups and the files of a plain
 * comparison are read directly. A restore runs over several calls: Restore reads both sides and
 * asks, and Answer writes through the session that Restore opened. Session, backup bytes and token
 * stay in the Restorer between those calls.
 */
#include "editor/safety_net.h"

#include "editor/texts.h"
#include "savefile/save_backups.h"
#include "savefile/save_comparison.h"

namespace osv::editor {
namespace {

// The save's bytes as it is now, through a session (which puts back an interrupted save first).
std::optional<std::vector<std::uint8_t>> ReadSave(SaveSession& session, Outcome& outcome) {
  try {
    session.Open(SaveFile::Access::ReadOnly);
    // Told before the read, so the player learns of the recovery even when the read then fails.
    if (const std::string notice = session.TakeRecoveryNotice(); !notice.empty()) {
      outcome.Tell(notice, Icon::Warning);
    }
    std::vector<std::uint8_t> bytes = session.ReadWhole();
    session.Close();
    return bytes;
  } catch (const Failure& failure) {
    session.Close();
    outcome.Tell(failure.description(), Icon::Critical);
    return std::nullopt;
  }
}

}  // namespace

BackupList ListBackups(SaveRun& run, const std::filesystem::path& save) {
  BackupList list;
  list.heading = text::BackupsHeading(FileDisplayName(save));
  SaveSession session(run, save);
  const auto current = ReadSave(session, list.outcome);
  if (!current) return list;
  std::vector<BackupEntry> entries;
  try {
    // The osv:: is needed: the bare name finds this namespace's own two-argument function and
    // looks no further.
    entries = osv::ListBackups(save);
  } catch (const Failure& failure) {
    list.outcome.Tell(failure.description(), Icon::Critical);
    return list;
  }
  if (entries.empty()) list.outcome.Tell(std::string(text::kNoBackups), Icon::Information);
  for (const BackupEntry& entry : entries) {
    BackupLine line{entry.path, entry.time, {}, {}, false};
    // Each backup has its own try, so one that cannot be read still gets a line, with the failure
    // as its summary and restorable left false.
    try {
      const SaveComparison comparison = CompareSaves(*current, ReadWholeFile(entry.path, "备份"));
      line.summary = comparison.Summary();
      line.lines = comparison.Lines();
      line.restorable = !comparison.same() && comparison.sizeBefore == comparison.sizeAfter;
    } catch (const Failure& failure) {
      line.summary = failure.description();
    }
    list.backups.push_back(std::move(line));
  }
  return list;
}

Comparison Compare(const std::filesystem::path& save, const std::filesystem::path& other) {
  Comparison result;
  result.heading = text::ComparisonHeading(FileDisplayName(save), FileDisplayName(other));
  try {
    const SaveComparison comparison =
        CompareSaves(ReadWholeFile(save, "存档"), ReadWholeFile(other, "存档"));
    result.lines =
        comparison.same() ? std::vector<std::string>{std::string(text::kSame)} : comparison.Lines();
  } catch (const Failure& failure) {
    result.outcome.Tell(failure.description(), Icon::Critical);
  }
  return result;
}

Outcome Restorer::Restore(const std::filesystem::path& save, const BackupLine& backup) {
  Outcome outcome;
  restored_ = false;
  // A token left from an earlier restore would let this one overwrite a change the player was not
  // asked about.
  token_.reset();
  session_ = std::make_unique<SaveSession>(run_, save);
  std::optional<std::vector<std::uint8_t>> current = ReadSave(*session_, outcome);
  if (!current) return outcome;
  try {
    bytes_ = ReadWholeFile(backup.path, "备份");
  } catch (const Failure& failure) {
    outcome.Tell(failure.description(), Icon::Critical);
    return outcome;
  }
  if (bytes_ == *current) {
    outcome.Tell(std::string(text::kBackupSameAsSave), Icon::Information);
    return outcome;
  }
  std::vector<std::string> changes;
  if (bytes_.size() == current->size()) {
    try {
      changes = CompareSaves(*current, bytes_).Lines();
    } catch (const Failure& failure) {
      outcome.Tell(failure.description(), Icon::Critical);
      return outcome;
    }
  } else {
    // The session refuses it with its own words, before anything is asked.
    return Answer(true);
  }
  outcome.question = Question{text::RestoreQuestion(session_->DisplayName(), backup.time, changes),
                              Icon::Warning, true};
  return outcome;
}

Outcome Restorer::Answer(bool ok) {
  Outcome outcome;
  if (!ok || !session_) {
    session_.reset();
    return outcome;
  }
  // The first write has no token, so a save changed since it was read gives Asks. That result
  // keeps the session and the bytes and stores a new token; the next OK comes back here and passes
  // it in IfStill, which covers just the change the player was asked about.
  const SaveResult result =
      session_->Restore(bytes_, token_ ? Overwrite::IfStill(*token_) : Overwrite::Ask());
  switch (result.outcome) {
    case SaveResult::Outcome::Saved:
      restored_ = true;
      session_.reset();
      outcome.saved = true;
      outcome.Tell(std::string(text::kRestored), Icon::Information);
      return outcome;
    case SaveResult::Outcome::Asks:
      token_ = result.token;
      outcome.question = OverwriteQuestion(session_->DisplayName());
      return outcome;
    case SaveResult::Outcome::Refused:
    case SaveResult::Outcome::Failed: break;
  }
  // Either way the restore is over: with the session gone, a later Answer does nothing.
  session_.reset();
  outcome.refused = true;
  outcome.Tell(result.failure->description(), Icon::Critical);
  return outcome;
}

}  // namespace osv::editor
