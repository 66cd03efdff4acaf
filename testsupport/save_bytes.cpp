/*
 * Builds reproducible save contents in memory, moves whole files to and from disk, and reports
 * where two byte strings differ. SaveBytes starts from SyntheticSave filler, and its chained
 * setters patch fields at the layout's offsets in a plain vector, with no SaveFile involved.
 * InterruptSave instead works on a save already on disk, through SaveFile, a lock and a journal.
 * ProgramFolder keeps its files inside a TempFolder member, so they last as long as the object.
 */
#include "testsupport/save_bytes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "savefile/planned_writes.h"
#include "savefile/save_fields.h"
#include "savefile/save_file.h"
#include "savefile/save_journal.h"

namespace osv::test {

// Each byte takes one draw from the engine and keeps its low eight bits, so with one seed a
// shorter save is a prefix of a longer one.
Bytes SyntheticSave(std::size_t size, std::uint32_t seed) {
  std::mt19937 engine(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(engine() & 0xFF);
  return bytes;
}

Bytes SyntheticSave(std::uint32_t seed) {
  return SyntheticSave(static_cast<std::size_t>(layout::kMinimumFileSize), seed);
}

// Overwrites in place and never grows `save`: the offset must not be negative and the copy must
// end within `save`, since std::copy checks neither.
void Put(Bytes& save, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), save.begin() + offset);
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

std::string Hex(std::string_view bytes) {
  return Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A size mismatch alone makes the text non-empty, so an empty result proves equality, as SameBytes
// needs. For 01 02 against 01 03 04 it gives "size 2, expected 3", then "offset 1: 02, expected
// 03".
std::string ByteDifferences(const Bytes& actual, const Bytes& expected) {
  std::string differences;
  if (actual.size() != expected.size()) {
    differences =
        "size " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size());
  }
  int shown = 0;
  const std::size_t common = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < common && shown < 8; ++i) {
    if (actual[i] == expected[i]) continue;
    char line[64];
    std::snprintf(line, sizeof line, "\n  offset %zu: %02X, expected %02X", i, actual[i],
                  expected[i]);
    differences += line;
    ++shown;
  }
  return differences;
}

std::vector<std::size_t> DifferingOffsets(const Bytes& before, const Bytes& after) {
  std::vector<std::size_t> offsets;
  const std::size_t common = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (before[i] != after[i]) offsets.push_back(i);
  }
  // With lengths 3 and 5 this adds offsets 3 and 4, so the list stays in rising order.
  for (std::size_t i = common; i < std::max(before.size(), after.size()); ++i) offsets.push_back(i);
  return offsets;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path.string());
}

void InterruptSave(const std::filesystem::path& path) {
  OpenSaveSlot slot;
  SaveFile file(slot);
  file.Open(path);
  if (!file.Lock(std::chrono::milliseconds(0))) throw std::runtime_error("the save is locked");
  PlannedWrites moneyAndName;
  WriteMoney(moneyAndName, 0x04030201);
  WriteHeroName(moneyAndName, EncodeHeroName("AB"));
  // The journal gets the whole plan, money and name, before the file changes; the write below then
  // carries out only the money part.
  const SaveJournal journal(file, moneyAndName, JournalledStep::kSave);
  WriteMoney(file, 0x04030201);
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, the same as an empty file; nothing is
  // thrown.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SaveBytes::SaveBytes(std::uint32_t seed, std::size_t size) : bytes(SyntheticSave(size, seed)) {}

SaveBytes& SaveBytes::name(const std::string& fourBytes) {
  // copy_n below reads exactly kNameBytes, so a shorter name needs its NULs spelled out by the
  // caller.
  if (fourBytes.size() != layout::kNameBytes) throw std::invalid_argument("a name is four bytes");
  std::copy_n(fourBytes.begin(), layout::kNameBytes, bytes.begin() + layout::kHeroNameField.offset);
  return *this;
}

SaveBytes& SaveBytes::money(std::int32_t value) {
  // Unsigned bits make the shifts well defined for negative values. The low byte goes first: 12345
  // is 0x3039 and is stored as 39 30 00 00.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<std::size_t>(layout::kMoneyField.offset + i)] =
        static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return *this;
}

SaveBytes& SaveBytes::party(std::array<std::uint8_t, 6> members) {
  std::copy(members.begin(), members.end(), bytes.begin() + layout::kPartyBytes.offset);
  return *this;
}

SaveBytes& SaveBytes::record(int rosterIndex, const CharacterRecord& value) {
  std::copy(value.bytes().begin(), value.bytes().end(),
            bytes.begin() + layout::RecordOffset(rosterIndex));
  return *this;
}

CharacterRecord SaveBytes::record(int rosterIndex) const {
  CharacterRecord::Bytes out;
  std::copy_n(bytes.begin() + layout::RecordOffset(rosterIndex), out.size(), out.begin());
  return CharacterRecord(out);
}

CharacterRecord SampleRecord(int variant) {
  CharacterRecord::Bytes bytes;
  // Fills the whole record first; the setters below replace the fields they cover, and the rest
  // keeps a value that depends on position and variant.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(0xA0 + i + 7 * variant);  // weapon level and tail
  }
  CharacterRecord record(bytes);
  record.setWord(CharacterRecord::Word::Level, static_cast<std::int16_t>(10 + variant));
  record.setWord(CharacterRecord::Word::Exp, static_cast<std::int16_t>(1000 + variant));
  record.setWord(CharacterRecord::Word::LifeLeft, static_cast<std::int16_t>(200 + variant));
  record.setWord(CharacterRecord::Word::LifeRight, static_cast<std::int16_t>(300 + variant));
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    record.setAttribute(static_cast<CharacterRecord::Attribute>(12 + i),
                        static_cast<std::uint8_t>(20 + 10 * i + variant));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    // The high four bits are row plus variant, wrapped at 16 to stay within the byte, and the low
    // four are row + 1: variant 2, row 3 gives 5 * 16 + 4 = 0x54.
    record.setMagicPair(row, static_cast<std::uint8_t>(((row + variant) % 16) * 16 + row + 1));
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    record.setRune(slot, static_cast<std::uint8_t>(slot + variant));
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    record.setArmour(slot, static_cast<std::uint8_t>(1 + slot * 13 + variant));
  }
  return record;
}

TempFolder::TempFolder(std::string_view prefix) {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the folder already exists, so a taken name leads to a new
  // draw; path_ stays empty until a folder has been made here.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    auto candidate = base / (std::string(prefix) + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) path_ = std::move(candidate);
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder under " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload is used because an exception leaving a destructor would end the
  // program.
  std::filesystem::remove_all(path_, ignored);
}

ProgramFolder::ProgramFolder() : root_("osv-program-") {
  std::filesystem::create_directories(saveDir());
}

// This body runs before root_ is destroyed, so the rights are back when TempFolder removes the
// tree.
ProgramFolder::~ProgramFolder() {
  // A test may have taken the rights to the save folder away.
  std::error_code ignored;
  std::filesystem::permissions(saveDir(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
}

void ProgramFolder::Write(const std::string& name, const Bytes& bytes) const {
  WriteFileBytes(saveDir() / name, bytes);
}

Bytes ProgramFolder::Read(const std::string& name) const { return ReadFileBytes(saveDir() / name); }

}  // namespace osv::test
