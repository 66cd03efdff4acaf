// Reading every region the main window shows and writing it all back must leave a save as it
// was, apart from the two normalisations the writing rules make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "savefile/character_record.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_file.h"
#include "savefile/sheet_fields.h"
#include "testsupport/gtest_support.h"

namespace osv {
namespace {

using test::Bytes;

struct RoundTripCase {
  std::size_t size;
  std::uint32_t seed;
  std::optional<Bytes> name;  // planted over the random bytes when given
  std::optional<Bytes> party;
};

// GoogleTest finds this by its name and calls it to describe a failing row; without it the row
// would be printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << "size " << c.size << ", seed " << c.seed;
  if (c.name) *os << ", name " << test::Hex(*c.name);
  if (c.party) *os << ", party " << test::Hex(*c.party);
}

// What the main window's writing rules make of the original: the name's NUL and everything
// behind it become blanks, the party bytes from the first 0 on become 0.
Bytes Normalised(Bytes save) {
  // If there is no 0, find returns the end and fill does nothing. A name of 41 00 7F 33 becomes 41
  // 20 20 20, and a party of 5 0 9 1 2 3 becomes 5 0 0 0 0 0.
  const auto name = save.begin() + layout::kHeroNameField.offset;
  const auto nameEnd = name + layout::kNameBytes;
  std::fill(std::find(name, nameEnd, std::uint8_t{0}), nameEnd, std::uint8_t{0x20});
  const auto party = save.begin() + layout::kPartyBytes.offset;
  const auto partyEnd = party + layout::kPartySize;
  std::fill(std::find(party, partyEnd, std::uint8_t{0}), partyEnd, std::uint8_t{0});
  return save;
}

class MainWindowRoundTrip : public test::TempDirTest,
                            public testing::WithParamInterface<RoundTripCase> {};

// Reads everything, closes the file, then opens it again and writes back from the values in memory
// alone. A byte that the conversions lose therefore shows up as a difference.
TEST_P(MainWindowRoundTrip, LeavesEveryUnwrittenByteAlone) {
  const RoundTripCase& c = GetParam();
  Bytes original = test::SyntheticSave(c.size, c.seed);
  if (c.name) test::Put(original, layout::kHeroNameField.offset, *c.name);
  if (c.party) test::Put(original, layout::kPartyBytes.offset, *c.party);
  const auto path = WriteSave(original);

  SaveFile file(openSave);
  file.Open(path);
  const std::string name = ReadHeroName(file);
  const std::int32_t money = ReadMoney(file);
  const std::vector<std::uint8_t> party = ReadParty(file);
  std::vector<CharacterRecord> records;
  for (int index = 0; index < layout::kRosterSize; ++index) {
    records.push_back(ReadRecord(file, layout::RecordOffset(index)));
  }
  file.Close();

  file.Open(path);
  for (int index = 0; index < layout::kRosterSize; ++index) {
    const CharacterRecord& read = records[static_cast<std::size_t>(index)];
    // The record goes through the sheet's form and back. The record as read is passed along too,
    // so that ComposeRecord has the bytes the sheet does not carry.
    WriteRecord(file, layout::RecordOffset(index), ComposeRecord(FillSheet(read), read));
  }
  WriteHeroName(file, EncodeHeroName(name));
  WriteMoney(file, money);
  WriteParty(file, party);
  file.Close();

  const Bytes written = test::ReadFileBytes(path);
  // Must stop the test on a mismatch, since the loops below index both files by the same offsets.
  ASSERT_EQ(written.size(), original.size());
  for (int index = 0; index < layout::kRosterSize; ++index) {
    // The gap between two records belongs to no field. The comparison at the end covers it as
    // well, but this loop names the byte and the record.
    const auto behind = static_cast<std::size_t>(layout::RecordOffset(index) + layout::kRecordSize);
    for (std::size_t i = behind; i < behind + layout::kRecordStride - layout::kRecordSize; ++i) {
      EXPECT_EQ(written[i], original[i]) << "byte " << i << " behind record " << index;
    }
  }
  EXPECT_TRUE(test::SameBytes(written, Normalised(original)));
}

// A full party has no 0 in it, so its bytes must come back unchanged.
const Bytes kSixMembers{1, 2, 3, 4, 5, 6};

// The sizes run from the least a save may have, 6678, through one byte more, to files with a long
// tail. Empty braces leave the random bytes in place. The planted names put the 0 at the front, in
// the middle or nowhere; with 00 41 42 43 the whole name turns into blanks.
INSTANTIATE_TEST_SUITE_P(
    SyntheticSaves, MainWindowRoundTrip,
    testing::Values(RoundTripCase{6678, 1, {}, {}},
                    RoundTripCase{6678, 2, Bytes{0x41, 0x00, 0x7F, 0x33}, Bytes{5, 0, 9, 1, 2, 3}},
                    RoundTripCase{6678, 3, Bytes{0xD5, 0xC5, 0xC8, 0xFD}, kSixMembers},
                    RoundTripCase{6679, 4, Bytes{0x00, 0x41, 0x42, 0x43}, Bytes{0, 7, 7, 7, 7, 7}},
                    RoundTripCase{8192, 5, Bytes{0x41, 0x81, 0x00, 0xFF},
                                  Bytes{81, 200, 0, 0, 4, 0}},
                    RoundTripCase{8192, 6, Bytes{0xFF, 0xFE, 0x80, 0x20}, {}},
                    RoundTripCase{65536, 7, {}, {}}, RoundTripCase{6678, 8, {}, {}},
                    RoundTripCase{6678, 9, {}, {}}, RoundTripCase{7000, 10, {}, {}}),
    [](const testing::TestParamInfo<RoundTripCase>& row) {
      // Test names must be unique and made of letters, digits and underscores. The seed differs in
      // every row, so rows of equal size stay apart.
      return "Size" + std::to_string(row.param.size) + "Seed" + std::to_string(row.param.seed);
    });

}  // namespace
}  // namespace osv
