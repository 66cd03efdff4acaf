// One save file as a frontend edits it. Every read and every write of a save goes through a
// session, so that every frontend (both windows, osvtool) saves the same way:
//
//   SaveSession session(run, path);
//   SaveFields fields = session.ReadFields();            // hero name, money, party
//   CharacterRecord record = session.ReadCharacter(5);   // one roster character's record
//   Inventory items = session.ReadInventory();           // both item lists
//   SaveResult result = session.Save(plan);              // may ask, see Overwrite
//
// Each call opens the file and closes it again before it returns, unless the caller keeps it
// open with Open() until Close() (the item editor from its load to its close, osvtool for one
// command). The session remembers every byte it read or wrote. Save converts and range-checks
// the whole plan, works out every byte it is going to write, and only then touches the file, in
// one order for every caller, behind the write guards of GuardedSave: the writers' lock and the
// same-file check, the outside-change comparison over all of those bytes, then the disk space,
// the run's backup, the journal of the old bytes, the writes. Where the comparison finds that
// another program changed those bytes, Save writes nothing and answers Asks with a token of what
// it found; the lock ends with the call, so no lock is held while the player thinks. Saving again
// with that token overwrites only if the file still holds what the token saw; otherwise it asks
// again with a new token.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savefile/backups.h"
#include "savefile/character_record.h"
#include "savefile/failure.h"
#include "savefile/guarded_save.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "savefile/seen_bytes.h"

namespace osv {

// What a program keeps about saves for its whole run: the slot of the one open save and the
// backups already made. The program makes one and hands it down; a test makes a fresh one.
struct SaveRun {
  OpenSaveSlot openSave;
  BackupKeeper backups;
};

// The save-wide fields as the main window shows them.
struct SaveFields {
  std::string heroName;
  std::int32_t money = 0;
  std::vector<std::uint8_t> party;  // roster numbers up to the first 0
};

// New values for one roster character's record: the sheet's values over the record last read.
struct RecordEdit {
  int rosterIndex = 0;
  SheetValues sheet;
};

// Everything one save writes; what is left empty stays as it is in the file.
struct SavePlan {
  std::optional<std::string> heroName;    // as typed: its first four characters, blank-filled
  std::optional<std::string> money;       // as typed: read as a number, narrowed to 32 bits
  std::optional<std::vector<int>> party;  // roster numbers 1..81 in party order
  std::vector<RecordEdit> records;
  std::optional<Inventory> inventory;

  bool empty() const { return !heroName && !money && !party && records.empty() && !inventory; }
};

// What a save found in the bytes it was about to overwrite when another program had changed
// them since they were read: the regions and the bytes they held then.
class OverwriteToken {
 public:
  bool operator==(const OverwriteToken&) const = default;

 private:
  friend class SaveSession;
  std::vector<std::int64_t> regions_;  // offset and length of each
  std::vector<std::uint8_t> bytes_;
};

// How a save treats bytes that another program changed since they were read.
class Overwrite {
 public:
  // Writes nothing and asks (the usual case).
  static Overwrite Ask() { return Overwrite(); }
  // The player's yes to a question: overwrites only what the token saw.
  static Overwrite IfStill(OverwriteToken token) { return Overwrite(std::move(token)); }
  // Whatever the file holds now (osvtool --force).
  static Overwrite Always() {
    Overwrite always;
    always.always_ = true;
    return always;
  }

 private:
  friend class SaveSession;
  Overwrite() = default;
  explicit Overwrite(OverwriteToken token) : token_(std::move(token)) {}
  std::optional<OverwriteToken> token_;
  bool always_ = false;
};

struct SaveResult {
  enum class Outcome {
    Saved,    // every write done
    Asks,     // another program changed the bytes since they were read; nothing written
    Refused,  // a value of the plan did not convert; the file was not opened
    Failed,   // the file, its guard or its backup failed; `failure` tells what stays written
  };
  Outcome outcome = Outcome::Saved;
  std::optional<Failure> failure;       // set when Refused or Failed
  std::optional<OverwriteToken> token;  // set when Asks: the answer Overwrite::IfStill takes

  bool saved() const { return outcome == Outcome::Saved; }
};

class SaveSession {
 public:
  // Messages name the file by `shownAs`, or by its file name when that is empty.
  SaveSession(SaveRun& run, std::filesystem::path path, std::string shownAs = {});
  SaveSession(const SaveSession&) = delete;
  SaveSession& operator=(const SaveSession&) = delete;

  // The file's name for messages.
  std::string DisplayName() const { return file_.DisplayName(); }

  // Keeps the file open for every later call until Close(). Throws Failure when it cannot be
  // opened. A session held open ReadOnly only reads; Save opens the file again for writing.
  void Open(SaveFile::Access access = SaveFile::Access::ReadWrite);
  // Opens the file like Open(access) and takes the writers' lock until the next Save or Close, so
  // that what is read cannot change by another of our writers before it is saved (osvtool, which
  // reads and saves in one go). Throws Failure when another writer keeps the lock.
  void HoldForWriting(SaveFile::Access access = SaveFile::Access::ReadWrite);
  // Closing a session that is not open does nothing.
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // What an opening did about an interrupted earlier save, for the player, once a session (a
  // journal left in place is found at every opening); else "".
  std::string TakeRecoveryNotice();

  // The reads throw Failure (naming the file and the cause) when the file cannot be read.
  SaveFields ReadFields();
  CharacterRecord ReadCharacter(int rosterIndex);
  Inventory ReadInventory();

  // `plan` without the parts that would change nothing this session read: a hero name equal to
  // the one read (trailing blanks aside, as they are the name's filling), a money value or a
  // party equal to the one read, a record whose bytes would stay as read, an inventory equal to
  // the one read. A part whose value does not convert is kept, for Save to refuse.
  SavePlan WithoutUnchanged(const SavePlan& plan) const;

  // Writes `plan`. Never throws: the result tells what happened.
  SaveResult Save(const SavePlan& plan, const Overwrite& overwrite = Overwrite::Ask());

  // Every byte of the file as it is now, all of them noted as read. Throws Failure.
  std::vector<std::uint8_t> ReadWhole();
  // Writes `backup`, the whole bytes of a backup of this save, over the file, behind the guards
  // of Save, after a new backup of the file as it is now (so that the restore can be undone).
  // The file must have been read whole (ReadWhole) so that a change by another program since is
  // caught, which Asks as for Save. A backup whose length differs from the file's is Refused,
  // nothing written. Never throws.
  SaveResult Restore(std::span<const std::uint8_t> backup,
                     const Overwrite& overwrite = Overwrite::Ask());

 private:
  // Runs `use` with the file open, opening and closing it around the call unless it is held.
  template <typename Use>
  auto WithFile(Use&& use);
  // Opens the file and puts back what an interrupted earlier save left (for which a file asked
  // for reading only is opened for writing too).
  void OpenFile(SaveFile::Access access);
  // The writes of Save and Restore behind the write guards; `step` tells how far they reach.
  SaveResult WriteGuarded(const PlannedWrites& writes, JournalledStep step,
                          const Overwrite& overwrite, GuardedSave::Backup backup);

  SaveRun& run_;
  SaveFile file_;
  SaveFile::Access heldFor_ = SaveFile::Access::ReadWrite;  // how Open last opened the file
  SeenBytes seen_;
  // The records as last read or written, which the sheet's values are composed over; the other
  // parts as last read.
  std::map<int, CharacterRecord> records_;
  std::optional<SaveFields> fields_;
  std::optional<Inventory> inventory_;
  std::string recoveryNotice_;  // not yet taken
  std::string told_;            // the last recovery notice taken
};

}  // namespace osv
