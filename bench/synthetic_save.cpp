/*
 * Builds a save in layers: a file of filler first, then name, money, party, character records and
 * items written over it through the save's own writers. One generator state, started from the
 * seed, runs through all the records, so an extra draw in one record changes the random bytes of
 * those after it.
 */
#include "bench/synthetic_save.h"

#include <cstdint>
#include <vector>

#include "catalogue/catalogue.h"
#include "savefile/character_record.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_file.h"
#include "testsupport/save_bytes.h"

namespace osv::bench {
namespace {

constexpr std::size_t kNormalItems = 12;
constexpr std::size_t kSpecialItems = 3;

// A linear congruential step, wrapping at 32 bits. The top byte is returned (0 to 255), as the low
// bits of such a generator repeat after short periods.
std::uint32_t Next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 24;
}

// Random bytes go in first and the setters then overwrite the named fields; roster 3 gets level 13
// and Exp 1000 + 37 * 3 = 1111.
CharacterRecord RecordFor(int roster, std::uint32_t& state) {
  CharacterRecord::Bytes bytes{};
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(Next(state));
  CharacterRecord record(bytes);
  record.setWord(CharacterRecord::Word::Level, static_cast<std::int16_t>(10 + roster));
  record.setWord(CharacterRecord::Word::Exp, static_cast<std::int16_t>(1000 + 37 * roster));
  record.setWord(CharacterRecord::Word::LifeLeft, 150);
  record.setWord(CharacterRecord::Word::LifeRight, 180);
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    record.setMagicPair(row, static_cast<std::uint8_t>(0x21 + row));
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    record.setRune(slot, static_cast<std::uint8_t>((roster + slot) % kRuneCount));
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    record.setArmour(slot, static_cast<std::uint8_t>((roster * 3 + slot) % kGearCount));
  }
  return record;
}

}  // namespace

void WriteSyntheticSave(const std::filesystem::path& path, unsigned seed) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::uint32_t state = seed;
  test::WriteFileBytes(path, test::SyntheticSave(kSaveSize, seed));
  OpenSaveSlot fileSlot;
  SaveFile file(fileSlot);
  file.Open(path);
  WriteHeroName(file, EncodeHeroName(seed % 2 ? "阿龙" : "Ann"));
  WriteMoney(file, static_cast<std::int32_t>(12345 * seed));
  std::vector<std::uint8_t> party;
  // Gives 1, 3, 5, 7: never 0, which would end the party early.
  for (int k = 0; k < kPartyMembers; ++k) party.push_back(static_cast<std::uint8_t>(1 + 2 * k));
  WriteParty(file, party);
  for (int roster = 0; roster < layout::kRosterSize; ++roster) {
    WriteRecord(file, layout::RecordOffset(roster), RecordFor(roster, state));
  }
  Inventory inventory;
  std::size_t entry = 0;
  while (inventory.normal.size() < kNormalItems || inventory.special.size() < kSpecialItems) {
    // Entries 0, 1, 2 give indexes 0, 7, 14, wrapping at kItemCount. Once a list is full, further
    // items of its kind are passed over while the other fills.
    const std::size_t index = entry++ * 7 % kItemCount;
    auto& list = IsSpecialItem(ItemCatalogue()[index]) ? inventory.special : inventory.normal;
    const std::size_t limit = &list == &inventory.special ? kSpecialItems : kNormalItems;
    if (list.size() < limit) list.push_back(ItemCatalogueKey(index));
  }
  PutItemData(file, inventory);
  file.Close();
}

}  // namespace osv::bench
