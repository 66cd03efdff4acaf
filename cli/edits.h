// The edit model shared by `set`, `items` and `apply`: what the user asked to change, kept as
// the texts given, and the one routine that turns it into writes.
//
// ApplyEdits reads what the edits replace through a save session, checks every value as the
// windows' conversions will (naming the option or JSON key that fails), and hands one plan to
// the session, which converts, compares, backs up and writes exactly as for the windows.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/fields.h"
#include "cli/text_io.h"
#include "savefile/character_record.h"
#include "savefile/save_session.h"

namespace osv::cli {

// One value as the user gave it, with the words that name it in messages ("--level" or a JSON
// pointer such as "/characters/0/level").
struct Given {
  Given() = default;
  Given(std::string label_, std::string text_, std::string shown_ = {})
      : label(std::move(label_)), text(std::move(text_)), shown(std::move(shown_)) {}

  std::string label;
  std::string text;
  std::string shown;  // the whole option as typed, when the value is only part of it

  std::string Shown() const { return shown.empty() ? label + " " + text : shown; }
};

struct MagicEdit {
  std::string label;
  std::string shown;  // the row's value as given, for messages
  std::optional<std::string> left;
  std::optional<std::string> right;

  std::string Shown() const { return label + " " + shown; }
};

struct CharacterEdit {
  int index = -1;                                    // roster index
  std::string label;                                 // what named the character, for messages
  std::map<const SheetNumberField*, Given> numbers;  // a row of kSheetNumberFields -> text
  std::map<int, MagicEdit> magic;                    // row 0..3
  std::map<int, Given> runes;                        // slot -> rune index text
  std::map<int, Given> armour;                       // slot -> gear index text
  std::optional<Given> weaponLevel;                  // may only repeat the stored value

  bool HasChanges() const {
    return !numbers.empty() || !magic.empty() || !runes.empty() || !armour.empty();
  }
};

struct ItemOperation {
  enum class Kind { Add, Remove };
  Kind kind;
  Given item;  // a key, or for Add also a catalogue name
};

// A whole inventory list replacing the one in the file; each entry a key or a catalogue name.
struct ItemList {
  std::string label;
  std::vector<Given> entries;
};

// Every number text in a request is a whole number (RequireWholeNumber), checked where the
// request is made, before any file is opened.
struct EditRequest {
  std::optional<Given> name;
  std::optional<Given> money;
  std::optional<std::string> partyLabel;  // set when the party is replaced
  std::vector<Given> party;               // roster numbers 1..81
  std::vector<CharacterEdit> characters;
  std::optional<ItemList> normalItems;
  std::optional<ItemList> specialItems;
  std::vector<ItemOperation> itemOperations;  // after the lists, in the order given
  bool force = false;                         // write even when the file changed since it was read

  bool empty() const;
};

// Roster index of `given`: a character number 1..81 (roster index + 1, as the party stores it),
// or else the first roster entry of that exact name.
int ResolveCharacter(const Given& given);

// Throws InputError naming `shown` unless `text` is a whole number (IsWholeNumberText).
void RequireWholeNumber(std::string_view text, const std::string& shown);

// Index of a slot named by its key (e.g. "weapon") or by its number; -1 when neither.
int SlotIndex(std::string_view text, std::span<const std::string_view> keys);

// Lets tests stand in for another program that saves between the reading and the writing.
struct Hooks {
  std::function<void()> afterCompose;
};

// Applies `request` to `file`, the save as the user named it (UTF-8), and returns the captions
// of what was written: only the parts whose values differ from the file's, none (and the file
// never opened for writing, no backup made) when every value equals what the file holds. Throws
// InputError (nothing written) for a value that does not convert, a list that would overflow or
// a file changed since it was read (unless forced), and FileError for a file that cannot be used.
// What opening did about an interrupted earlier save goes to `err`.
std::vector<std::string> ApplyEdits(SaveRun& run, const std::string& file,
                                    const EditRequest& request, TextOutput& err,
                                    const Hooks& hooks = {});

// Throws for a save or restore that did not write: InputError for one that asks (with
// `declined`, after the file's name) or was refused, FileError for one that failed.
void ThrowUnlessSaved(const SaveResult& result, const std::string& fileName,
                      std::string_view declined);

}  // namespace osv::cli
