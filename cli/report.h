// What `show` reads from a save and the two ways it prints it: readable Chinese text and a JSON
// document whose shape `apply` takes back (cli/README.md describes it), written out as it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/text_io.h"
#include "savefile/character_record.h"
#include "savefile/item_slots.h"
#include "savefile/save_session.h"

namespace osv::cli {

// A character's record as read; its sheet values are filled only when it is printed, so that a
// view of all 81 holds their bytes rather than 81 sheets of texts.
struct CharacterView {
  int index = 0;
  CharacterRecord record;
};

struct SaveView {
  std::string name;
  std::int32_t money = 0;
  std::vector<std::uint8_t> party;  // roster numbers as stored, up to the first 0
  Inventory inventory;
  std::vector<CharacterView> characters;
};

// Reads the save's fields and the records of `characters` (roster indices) from `file`, the save
// as the user named it. Throws FileError. What opening did about an interrupted earlier save goes
// to `err`.
SaveView ReadView(SaveRun& run, const std::string& file, const std::vector<int>& characters,
                  TextOutput& err);

// The notice of the save's recovery from an interrupted save, if an opening made one.
void PrintRecoveryNotice(TextOutput& err, SaveSession& session);

// Each print below names the save's `path` first when one is given: a heading line of the text,
// the first key of the document.
void PrintSave(TextOutput& out, const SaveView& view, const std::string* path = nullptr);
void PrintCharacter(TextOutput& out, const CharacterView& character,
                    const std::string* path = nullptr);

// The whole document, and the document whose "characters" holds only `character`: indented
// UTF-8 JSON followed by a line end.
void PrintSaveJson(TextOutput& out, const SaveView& view, const std::string* path = nullptr);
void PrintCharacterJson(TextOutput& out, const CharacterView& character,
                        const std::string* path = nullptr);

}  // namespace osv::cli
