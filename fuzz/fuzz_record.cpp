// The character record's two conversions. The input's first 33 bytes are a record as read from a
// save; the rest, one value a line, replaces the sheet's values in order (the four words, the
// seven attributes, the four magic rows' left and then right numbers, the weapon level, the four
// rune numbers, then selected and unlisted byte of each armour slot), as a user could type.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "savefile/character_record.h"
#include "savefile/conversions.h"
#include "savefile/sheet_fields.h"

namespace {

using osv::CharacterRecord;
using osv::Failure;
using osv::SheetValues;
using osv::fuzz::Attempt;
using osv::fuzz::Hex;

// Taken from the record's own array type, so the split between record and typed text follows the
// record if its size changes.
constexpr std::size_t kRecordSize = std::tuple_size_v<CharacterRecord::Bytes>;

// Only a view: the bytes must outlive the text returned.
std::string_view AsText(const CharacterRecord::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Hands out views into the text, which must outlive them. The end is kept in a flag because an
// empty remainder can still be a line: "7\n" gives "7" and then an empty line, and an empty text
// gives one empty line.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    if (done_) return false;
    const std::size_t end = rest_.find('\n');
    done_ = end == std::string_view::npos;
    line = rest_.substr(0, end);
    rest_ = done_ ? std::string_view{} : rest_.substr(end + 1);
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Uses up its line even when it does not read as a number, so that the values after it keep their
// places.
void OverrideInt(Lines& lines, int& value) {
  std::string_view line;
  if (!lines.Next(line)) return;
  int parsed = 0;
  const auto end = line.data() + line.size();
  // The number must take up the whole line: "12x" leaves the value as it was. An empty line, or
  // digits too large for an int, also reach the end but leave parsed at 0, so they set 0.
  if (std::from_chars(line.data(), end, parsed).ptr == end) value = parsed;
}

// Works on its own copy of the sheet, so the caller's stays as shown. Text that runs out early
// leaves the remaining values as they were, while an empty line blanks a text value: "7\n" sets
// the first box to 7 and empties the second.
SheetValues Override(SheetValues sheet, std::string_view text) {
  Lines lines(text);
  std::string_view line;
  std::vector<std::string*> values;
  for (int box = 0; box < osv::kSheetBoxCount; ++box) {
    // These pointers lead into this function's copy of the sheet and are used up before it is
    // returned.
    values.push_back(&osv::SheetBoxValue(sheet, box));
  }
  for (std::string* value : values) {
    if (lines.Next(line)) *value = line;
  }
  for (auto& rune : sheet.runes) {
    if (lines.Next(line)) rune.storedNumber = line;
  }
  for (auto& slot : sheet.armour) {
    OverrideInt(lines, slot.selected);
    OverrideInt(lines, slot.unlistedByte);
  }
  return sheet;
}

// NaN, which equals nothing, where the text does not read.
double Parsed(const std::string& text) {
  // The NaN carries through the rounding and the magic rows' sum, so a record composed although
  // one of its texts does not read fails the comparison.
  const auto outcome = Attempt([&] { return osv::ParseNumber(text); });
  return outcome.value ? *outcome.value : std::nan("");
}

// Each field composed on its own with the reference rounding, to see that every value lands in
// its own bytes.
template <typename Detail>
void CheckFields(const SheetValues& sheet, const CharacterRecord& out, const Detail& detail) {
  // The order must match the first entries of kSheetNumberFields, since one index serves both.
  constexpr CharacterRecord::Word kWords[] = {
      CharacterRecord::Word::Level, CharacterRecord::Word::Exp, CharacterRecord::Word::LifeLeft,
      CharacterRecord::Word::LifeRight};
  for (std::size_t i = 0; i < std::size(kWords); ++i) {
    // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    const double expected = std::nearbyint(Parsed(sheet.*osv::kSheetNumberFields[i].value));
    OSV_REQUIRE(out.word(kWords[i]) == expected, "each word comes from its own box",
                detail() + " word " + std::to_string(i));
  }
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    // Relies on the attributes being numbered without gaps from Power, in the order in which their
    // boxes follow the words.
    const auto field = static_cast<CharacterRecord::Attribute>(
        static_cast<int>(CharacterRecord::Attribute::Power) + i);
    const auto& text =
        sheet.*osv::kSheetNumberFields[osv::kSheetWordCount + static_cast<std::size_t>(i)].value;
    const double expected = std::nearbyint(Parsed(text));
    OSV_REQUIRE(out.attribute(field) == expected, "each attribute comes from its own box",
                detail() + " attribute " + std::to_string(i));
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    const auto& value = sheet.magic[static_cast<std::size_t>(row)];
    // Rounded once, after the sum. Left 1.5 and right 2.5 make 26.5 and so 26; rounding each
    // number first would give 2 * 16 + 2 = 34.
    const double expected = std::nearbyint(Parsed(value.left) * 16 + Parsed(value.right));
    OSV_REQUIRE(out.magicPair(row) == expected, "each magic pair is its left * 16 + right",
                detail() + " magic row " + std::to_string(row));
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const auto& value = sheet.armour[static_cast<std::size_t>(slot)];
    // A negative selection means that no entry is chosen, so the kept byte counts: -1 with 200
    // gives 200, while 3 with 200 gives 3.
    const int expected = value.selected < 0 ? value.unlistedByte : value.selected;
    OSV_REQUIRE(out.armour(slot) == expected,
                "each armour byte is the entry chosen or the byte kept",
                detail() + " armour " + std::to_string(slot));
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    const auto& text = sheet.runes[static_cast<std::size_t>(slot)].storedNumber;
    // Uses the library's own TextToByte, so this checks that each rune lands in its own slot, not
    // how its text is converted. Where the text fails to convert, the empty result equals no byte
    // and the check fails.
    const auto expected = Attempt([&] { return osv::TextToByte(text); });
    OSV_REQUIRE(expected.value == out.rune(slot), "each rune byte is its stored number",
                detail() + " rune " + std::to_string(slot));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CharacterRecord::Bytes bytes{};
  // An input shorter than a record leaves the remaining bytes 0, so every input gives a full
  // record.
  std::copy_n(data, std::min(size, kRecordSize), bytes.begin());
  const CharacterRecord read(bytes);
  const auto detail = [&] { return "record " + Hex(AsText(bytes)); };

  const SheetValues shown = osv::FillSheet(read);
  const auto unchanged = Attempt([&] { return osv::ComposeRecord(shown, read); });
  // Must hold before the next check reads the value.
  OSV_REQUIRE(unchanged.value.has_value(), "an unchanged sheet always composes", detail());
  OSV_REQUIRE(unchanged.value->bytes() == bytes, "ComposeRecord(FillSheet(r), r) == r", detail());

  // With no text behind the record, the untouched round trip is the whole test.
  if (size <= kRecordSize) return 0;
  const std::string_view typed(reinterpret_cast<const char*>(data) + kRecordSize,
                               size - kRecordSize);
  const SheetValues sheet = Override(shown, typed);
  const auto typedDetail = [&] { return detail() + ", typed " + Hex(typed); };
  const auto composed = Attempt([&] { return osv::ComposeRecord(sheet, read); });
  if (!composed.value) {
    // Arbitrary text may well be refused, and then there is no record to compare; only the kind of
    // refusal is checked.
    OSV_REQUIRE(composed.failure == Failure::kOverflow || composed.failure == Failure::kNotANumber,
                "ComposeRecord throws only Overflow or NotANumber", typedDetail());
    return 0;
  }
  const CharacterRecord& out = *composed.value;
  // Compared with the record read and not with the sheet: the typed lines can replace the weapon
  // level's text, but that must not reach the byte. CheckFields therefore leaves this field out.
  OSV_REQUIRE(out.weaponLevel() == read.weaponLevel(), "the weapon level byte travels unchanged",
              typedDetail());
  OSV_REQUIRE(std::equal(bytes.begin() + CharacterRecord::kTailOffset, bytes.end(),
                         out.bytes().begin() + CharacterRecord::kTailOffset),
              "the six tail bytes travel unchanged", typedDetail());
  CheckFields(sheet, out, typedDetail);
  // Starts from the composed record alone, so typed fractions are already rounded away and showing
  // it must lose nothing more.
  const auto again = Attempt([&] { return osv::ComposeRecord(osv::FillSheet(out), out); });
  OSV_REQUIRE(again.value && again.value->bytes() == out.bytes(),
              "a composed record shows and composes unchanged", typedDetail());
  return 0;
}
