// Writes a few synthetic demo saves to try the editor on: osv_make_demo_saves DIR.
// DIR is created if needed; nothing is written when it already holds a ".osv" file.
// Every byte the editor does not interpret is deterministic filler, so runs are reproducible.
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "savefile/character_record.h"
#include "savefile/conversions.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_file.h"
#include "testsupport/save_bytes.h"

namespace {

namespace fs = std::filesystem;
using osv::CharacterRecord;

constexpr std::size_t kDemoFileSize = 8192;

// Brace-initialised by position in Demos() and WriteDemo(), so a new or moved member means
// changing both, and RecordOf() too.
struct Character {
  int roster;  // roster index
  std::int16_t level, exp, lifeLeft, lifeRight;
  std::array<std::uint8_t, CharacterRecord::kAttributeCount> attributes;
  std::array<std::uint8_t, CharacterRecord::kMagicRows> magic;  // left * 16 + right
  std::uint8_t weaponLevel;
  std::array<std::uint8_t, CharacterRecord::kRuneSlots> runes;
  std::array<std::uint8_t, CharacterRecord::kArmourSlots> armour;  // helmet, body, shield
};

struct Demo {
  // Must end in .osv, or HoldsSaves() would not notice the file on the next run.
  const char* fileName;
  // Once encoded it must fit the four name bytes: in code page 936 that is two Chinese characters,
  // or up to four ASCII ones.
  const char* heroName;
  std::int32_t money;
  // One above Character::roster: party number 9 in demo1 is the row with roster 8. A member
  // without a row, such as 21 in demo3, gets WriteDemo()'s plain values.
  std::vector<std::uint8_t> party;  // roster numbers (index + 1)
  std::vector<Character> characters;
  osv::Inventory items;
  std::uint32_t seed;
};

// Built on the first call and kept for the run, so main() can refer to its elements while writing
// and count the same list afterwards.
const std::vector<Demo>& Demos() {
  // One character a row, in the record's order: kept by hand.
  // clang-format off
  static const std::vector<Demo> demos{
      {"demo1.osv",
       "阿龙",
       12345,
       {1, 2, 5, 9},
       {{0, 12, 3400, 180, 210, {45, 30, 40, 28, 35, 33, 20}, {0x31, 0x20, 0x00, 0x00}, 2,
         {1, 5, 0, 0}, {3, 16, 40}},
        {1, 10, 2600, 150, 150, {30, 52, 26, 44, 31, 38, 27}, {0x43, 0x32, 0x21, 0x10}, 1,
         {2, 0, 0, 0}, {5, 14, 0}},
        {4, 9, 2100, 132, 160, {50, 15, 48, 18, 29, 22, 16}, {0x00, 0x00, 0x00, 0x00}, 3,
         {0, 0, 8, 0}, {2, 20, 41}},
        {8, 11, 3000, 170, 170, {38, 36, 34, 35, 40, 45, 31}, {0x22, 0x11, 0x00, 0x00}, 2,
         {3, 0, 0, 4}, {1, 13, 38}}},
       {{{0x09, 0x01}, {0x09, 0x01}, {0x09, 0x02}, {0x10, 0x10}, {0x20, 0x05}, {0x30, 0x01}},
        {{0x09, 0x23}, {0x09, 0x24}}},
       0x1234u},
      {"demo2.osv",
       "小明",
       987654,
       {1, 3, 4, 7},
       {{0, 35, 21000, 420, 460, {98, 70, 90, 66, 80, 77, 52}, {0x54, 0x43, 0x32, 0x21}, 5,
         {10, 20, 30, 40}, {9, 32, 43}},
        {2, 33, 19800, 390, 390, {60, 110, 58, 95, 72, 81, 64}, {0x65, 0x54, 0x43, 0x32}, 4,
         {12, 0, 0, 0}, {6, 25, 0}},
        {3, 30, 17500, 350, 400, {88, 40, 96, 50, 61, 57, 45}, {0x20, 0x00, 0x00, 0x00}, 6,
         {0, 15, 0, 0}, {10, 30, 44}},
        {6, 28, 15000, 300, 330, {72, 64, 70, 62, 90, 99, 70}, {0x33, 0x22, 0x11, 0x00}, 4,
         {7, 0, 0, 9}, {4, 18, 39}}},
       {{{0x09, 0x05}, {0x09, 0x07}, {0x40, 0x01}, {0x50, 0x01}, {0x60, 0x01}, {0x10, 0x20},
         {0x20, 0x01}},
        {{0x09, 0x25}, {0x09, 0x26}, {0x09, 0x27}}},
       0xBEEFu},
      {"demo3.osv",
       "Ann",
       500,
       {1, 11, 21, 31, 41, 51},
       {{0, 1, 0, 40, 40, {10, 8, 9, 7, 10, 9, 5}, {0x10, 0x00, 0x00, 0x00}, 1, {0, 0, 0, 0},
         {1, 13, 0}},
        {10, 3, 120, 60, 75, {14, 11, 13, 9, 12, 10, 8}, {0x00, 0x00, 0x00, 0x00}, 1,
         {0, 0, 0, 0}, {0, 0, 0}}},
       {{{0x09, 0x01}}, {}},
       0x5EEDu},
  };
  // clang-format on
  return demos;
}

CharacterRecord RecordOf(const Character& c, const CharacterRecord& filler) {
  CharacterRecord::Bytes bytes = filler.bytes();
  // The weapon level is set as a raw byte, so it has to go in before the record is built from
  // `bytes`.
  bytes[CharacterRecord::kWeaponLevelOffset] = c.weaponLevel;
  CharacterRecord record(bytes);
  record.setWord(CharacterRecord::Word::Level, c.level);
  record.setWord(CharacterRecord::Word::Exp, c.exp);
  record.setWord(CharacterRecord::Word::LifeLeft, c.lifeLeft);
  record.setWord(CharacterRecord::Word::LifeRight, c.lifeRight);
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    // Counts on the enumerators following Power without gaps, in the order of `attributes`:
    // element 0 sets Power, element 6 the sixth after it.
    record.setAttribute(static_cast<CharacterRecord::Attribute>(
                            static_cast<int>(CharacterRecord::Attribute::Power) + i),
                        c.attributes[static_cast<std::size_t>(i)]);
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    record.setMagicPair(row, c.magic[static_cast<std::size_t>(row)]);
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    record.setRune(slot, c.runes[static_cast<std::size_t>(slot)]);
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    record.setArmour(slot, c.armour[static_cast<std::size_t>(slot)]);
  }
  return record;
}

// Lays down a full file of seeded filler, then opens it as a save and overwrites fields in place.
// The order matters: writing the filler truncates the file, so it would wipe fields set earlier.
void WriteDemo(const fs::path& dir, const Demo& demo) {
  const fs::path path = dir / demo.fileName;
  // Deterministic filler for the bytes the editor leaves alone.
  osv::test::WriteFileBytes(path, osv::test::SyntheticSave(kDemoFileSize, demo.seed));
  osv::OpenSaveSlot fileSlot;
  osv::SaveFile file(fileSlot);
  file.Open(path);
  // Every record gets in-range values; the listed characters get their own.
  for (int index = 0; index < osv::layout::kRosterSize; ++index) {
    const std::int32_t offset = osv::layout::RecordOffset(index);
    // Read back before the record is overwritten, since RecordOf() keeps these seeded bytes
    // wherever it sets no field.
    const CharacterRecord filler = osv::ReadRecord(file, offset);
    // Values for a character with no row: index 25 gets level 1 + 25 % 20 = 6, experience 1250 and
    // 55 for both life values. The casts are needed because braces refuse to narrow an int.
    Character plain{index,
                    static_cast<std::int16_t>(1 + index % 20),
                    static_cast<std::int16_t>(index * 50),
                    static_cast<std::int16_t>(30 + index),
                    static_cast<std::int16_t>(30 + index),
                    {10, 10, 10, 10, 10, 10, 10},
                    {0, 0, 0, 0},
                    1,
                    {0, 0, 0, 0},
                    {0, 0, 0}};
    // The list is searched to its end, so of two rows with one roster index the later wins.
    for (const Character& c : demo.characters) {
      if (c.roster == index) plain = c;
    }
    osv::WriteRecord(file, offset, RecordOf(plain, filler));
  }
  osv::WriteParty(file, demo.party);
  osv::WriteMoney(file, demo.money);
  osv::WriteHeroName(file, osv::EncodeHeroName(demo.heroName));

  osv::PutItemData(file, demo.items);
  file.Close();
}

// Looks at the folder itself, not at subfolders, and at the exact ending: "a.OSV" does not count.
// An error while opening or reading the folder ends the loop, and the answer is then false.
bool HoldsSaves(const fs::path& dir) {
  std::error_code error;
  for (fs::directory_iterator entry(dir, error); !error && entry != fs::directory_iterator();
       entry.increment(error)) {
    if (entry->path().extension() == ".osv") return true;
  }
  return false;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 for a failure, and 0 both when saves were written and
// when the folder already held some.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "osv_make_demo_saves");
    return 2;
  }
  const fs::path dir(argv[1]);
  try {
    fs::create_directories(dir);
    // Checked once, before the first write: WriteFileBytes() truncates, so an existing save with a
    // demo's name would be lost, and a check repeated after demo1.osv would stop the rest.
    if (HoldsSaves(dir)) {
      std::printf("%s already holds saves; nothing written\n", dir.string().c_str());
      return 0;
    }
    for (const Demo& demo : Demos()) WriteDemo(dir, demo);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "osv_make_demo_saves: %s\n", failure.what());
    return 1;
  }
  std::printf("wrote %zu demo saves to %s\n", Demos().size(), dir.string().c_str());
  return 0;
}
