// What `show` reads from a save and the two ways it prints it: readable Chinese text and a JSON
// document whose shape `apply` takes back (cli/README.md describes it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "savefile/character_record.h"
#include "savefile/item_slots.h"
#include "savefile/save_session.h"

namespace osv::cli {

struct CharacterView {
  int index = 0;
  SheetValues sheet;
};

struct SaveView {
  std::string name;
  std::int32_t money = 0;
  std::vector<std::uint8_t> party;  // roster numbers as stored, up to the first 0
  Inventory inventory;
  std::vector<CharacterView> characters;
};

// Reads the save's fields and the records of `characters` (roster indices). Throws FileError.
// What opening did about an interrupted earlier save goes to `err`.
SaveView ReadView(SaveRun& run, const std::filesystem::path& path,
                  const std::vector<int>& characters, std::ostream& err);

// The notice of the save's recovery from an interrupted save, if an opening made one.
void PrintRecoveryNotice(std::ostream& err, SaveSession& session);

void PrintSave(std::ostream& out, const SaveView& view);
void PrintCharacter(std::ostream& out, const CharacterView& character);

nlohmann::ordered_json SaveJson(const SaveView& view);
nlohmann::ordered_json CharacterJson(const CharacterView& character);

// Two-space indented UTF-8 JSON followed by a line end.
void PrintJson(std::ostream& out, const nlohmann::ordered_json& document);

}  // namespace osv::cli
