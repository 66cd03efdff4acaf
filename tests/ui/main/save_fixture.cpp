/*
 * Builds saves in memory and keeps them in a temporary folder, so that tests know which bytes the
 * window reads. A test starts from seeded filler, chains setters that overwrite single fields, and
 * passes the result to ProgramFolder::Write; Read brings the file back and Differences shows what
 * changed. The setters write at fixed layout offsets, so the buffer must be long enough for the
 * fields used.
 */
#include "save_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "savefile/layout.h"
#include "tests/savefile/synthetic_save.h"

namespace osv::test {

SaveBytes::SaveBytes(std::uint32_t seed, std::size_t size) : bytes(SyntheticSave(size, seed)) {}

SaveBytes& SaveBytes::name(const std::string& fourBytes) {
  // A plain string made from "AB\0\0" would stop at two characters; the header's overload for
  // literals keeps all four.
  EXPECT_EQ(fourBytes.size(), 4u);
  std::copy_n(fourBytes.begin(), layout::kNameBytes,
              bytes.begin() + layout::kHeroNameField.offset);
  return *this;
}

SaveBytes& SaveBytes::money(std::int32_t value) {
  // Unsigned, so that negative amounts shift predictably. The low byte goes first: 1000 is stored
  // as E8 03 00 00.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<std::size_t>(layout::kMoneyField.offset + i)] =
        static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return *this;
}

// Members are roster index plus one, with 0 for an empty place: {1, 6, 10, 0, 0, 0} is roster 0, 5
// and 9.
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
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast wraps at 256. Fields set below replace their part of this filler.
    bytes[i] = static_cast<std::uint8_t>(0xA0 + i + 7 * variant);  // weapon level and tail
  }
  CharacterRecord record(bytes);
  record.setWord(CharacterRecord::Word::Level, static_cast<std::int16_t>(10 + variant));
  record.setWord(CharacterRecord::Word::Exp, static_cast<std::int16_t>(1000 + variant));
  record.setWord(CharacterRecord::Word::LifeLeft, static_cast<std::int16_t>(200 + variant));
  record.setWord(CharacterRecord::Word::LifeRight, static_cast<std::int16_t>(300 + variant));
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    // Attribute numbers start at 12. Variant 5 gives the third one 20 + 20 + 5 = 45.
    record.setAttribute(static_cast<CharacterRecord::Attribute>(12 + i),
                        static_cast<std::uint8_t>(20 + 10 * i + variant));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    // Two values share a byte: variant 9, row 2 gives 11 * 16 + 3 = 179. The remainder keeps the
    // upper one below 16.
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

ProgramFolder::ProgramFolder() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  do {
    root_ = base / ("osv_main_window_" + std::to_string(random()));
  } while (std::filesystem::exists(root_));
  std::filesystem::create_directories(saveDir());
}

ProgramFolder::~ProgramFolder() {
  std::error_code ignored;
  // A test may have taken rights from the folder, which would stop its removal. Errors are ignored
  // because a destructor must not throw.
  std::filesystem::permissions(saveDir(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

void ProgramFolder::Write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(saveDir() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << name;
}

Bytes ProgramFolder::Read(const std::string& name) const {
  std::ifstream in(saveDir() / name, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::size_t> Differences(const Bytes& before, const Bytes& after) {
  std::vector<std::size_t> offsets;
  const std::size_t common = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (before[i] != after[i]) offsets.push_back(i);
  }
  // Bytes beyond the shorter string count as different: lengths 3 and 5 add offsets 3 and 4.
  for (std::size_t i = common; i < std::max(before.size(), after.size()); ++i) offsets.push_back(i);
  return offsets;
}

}  // namespace osv::test
