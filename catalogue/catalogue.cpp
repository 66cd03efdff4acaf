#include "catalogue/catalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "catalogue/embedded_kItemLines.h"
#include "catalogue/embedded_kRosterLines.h"

namespace osv {
namespace {

constexpr std::size_t kItemKeyLength = ItemKey::kTextLength;

constexpr std::array<ItemCategoryRow, kItemCategoryCount> kCategoryRows{{
    {"装备", 0},
    {"一般1", 87},
    {"特殊", 121},
    {"一般2", 161},
    {"封印球", 172},
    {"种植", 278},
    {"交易", 286},
    {"建设", 336},
    {"回复", 402},
}};

// The armour list is the equipment block and the rune list the rune-orb block, each behind a
// "none" entry.
constexpr int kGearFirstItem = kCategoryRows[0].firstIndex;
constexpr int kRuneFirstItem = kCategoryRows[4].firstIndex;
static_assert(kCategoryRows[1].firstIndex - kGearFirstItem == kGearCount - 1);
static_assert(kCategoryRows[5].firstIndex - kRuneFirstItem == kRuneCount - 1);
static_assert(kCategoryRows.back().firstIndex < static_cast<int>(kItemCount));

// The game's armour table has a trailing blank on this one name, unlike its catalogue entry
// [101F]; slots hold the armour table's text, so the blank must stay.
constexpr std::size_t kGearWithTrailingBlank = 31;

[[noreturn]] void Defect(const char* table, std::size_t entry, const char* what) {
  std::fprintf(stderr, "osv: compiled-in %s table, entry %zu: %s\n", table, entry, what);
  std::abort();
}

// Calls `use` with each entry line of the table: not empty, not a '#' comment.
template <typename Use>
constexpr void ForEachEntry(std::span<const std::string_view> table, Use use) {
  for (const std::string_view line : table) {
    if (!line.empty() && line.front() != '#') use(line);
  }
}

// The tables live as long as the program: a short command would spend more on destroying
// hundreds of strings at exit than on building them, so they are never destroyed.
template <typename Table, typename Build>
const Table& Kept(Build build) {
  return *new Table(build());
}

// The key that begins an entry, in upper-case hexadecimal, with a name behind it.
constexpr std::optional<ItemKey> EntryKey(std::string_view entry) {
  const auto key = ParseItemKey(entry.substr(0, kItemKeyLength));
  const auto lowerDigit = [](char c) { return c >= 'a' && c <= 'f'; };
  if (entry.size() <= kItemKeyLength || !key ||
      std::any_of(entry.begin(), entry.begin() + kItemKeyLength, lowerDigit)) {
    return std::nullopt;
  }
  return key;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// `none`, then the names of the item block's first count - 1 entries, keys stripped, in
// catalogue order.
std::vector<std::string> BlockNames(const char* none, int first, std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  names.emplace_back(none);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    names.emplace_back(ItemCatalogueName(static_cast<std::size_t>(first) + i));
  }
  return names;
}

// Texts one after another, each found by its offset in one array, not by a pointer: a
// position-independent program would relocate a pointer per text at every start.
template <std::size_t kTextSize, std::size_t kCount>
class PackedTexts {
 public:
  static_assert(kTextSize <= UINT16_MAX);

  // at(): a table that outgrows its size fails the build.
  constexpr void Add(std::string_view entry) {
    starts_.at(added_) = static_cast<std::uint16_t>(end_);
    for (const char c : entry) text_.at(end_++) = c;
    starts_.at(++added_) = static_cast<std::uint16_t>(end_);
  }
  constexpr std::size_t size() const { return added_; }
  constexpr std::string_view operator[](std::size_t index) const {
    const std::size_t start = starts_.at(index);
    return {text_.data() + start, starts_[index + 1] - start};
  }

 private:
  std::array<char, kTextSize> text_{};
  std::array<std::uint16_t, kCount + 1> starts_{};
  std::size_t end_ = 0;
  std::size_t added_ = 0;
};

// The bytes of the entries that `part` keeps of each line of `table`, one after another.
template <typename Part>
constexpr std::size_t TextSize(std::span<const std::string_view> table, Part part) {
  std::size_t size = 0;
  ForEachEntry(table, [&](std::string_view line) { size += part(line).size(); });
  return size;
}

constexpr std::string_view WholeLine(std::string_view line) { return line; }

// Whether `digits` are decimal digits that spell `number`.
constexpr bool IsDecimalOf(std::string_view digits, std::size_t number) {
  std::size_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return !digits.empty() && value == number;
}

// A roster line's name: behind its number (counting from 0 in order) and a tab.
constexpr std::string_view RosterLineName(std::string_view line) {
  const std::size_t tab = line.find('\t');
  return tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
}

// The entries and their keys, in catalogue order.
struct CatalogueIndex {
  PackedTexts<TextSize(data::kItemLines, WholeLine), kItemCount> entries;
  std::array<ItemKey, kItemCount> keys;
};

// Made by the compiler: a faulty table fails the build, as Defect cannot run there.
constexpr CatalogueIndex MakeIndex() {
  CatalogueIndex built{};
  ForEachEntry(data::kItemLines, [&](std::string_view line) {
    if (built.entries.size() == kItemCount) Defect("item", kItemCount, "wrong entry count");
    const auto key = EntryKey(line);
    if (!key) Defect("item", built.entries.size(), "expected \"[CCNN]\" and a name");
    built.keys[built.entries.size()] = *key;
    built.entries.Add(line);
  });
  if (built.entries.size() != kItemCount) Defect("item", built.entries.size(), "wrong entry count");
  if (!built.entries[kGearFirstItem].starts_with("[10")) {
    Defect("item", kGearFirstItem, "not equipment");
  }
  if (!built.entries[kRuneFirstItem].starts_with("[20")) {
    Defect("item", kRuneFirstItem, "not a rune orb");
  }
  return built;
}

constexpr CatalogueIndex kIndex = MakeIndex();

using RosterNames = PackedTexts<TextSize(data::kRosterLines, RosterLineName), kRosterCount>;

// Made by the compiler, as the catalogue's index is.
constexpr RosterNames MakeRoster() {
  RosterNames names;
  ForEachEntry(data::kRosterLines, [&](std::string_view line) {
    const std::string_view name = RosterLineName(line);
    if (names.size() == kRosterCount) Defect("roster", kRosterCount, "wrong entry count");
    if (name.empty() || !IsDecimalOf(line.substr(0, line.find('\t')), names.size())) {
      Defect("roster", names.size(), "expected its number, a tab and the name");
    }
    names.Add(name);
  });
  if (names.size() != kRosterCount) Defect("roster", names.size(), "wrong entry count");
  return names;
}

constexpr RosterNames kRosterNames = MakeRoster();

}  // namespace

const std::vector<std::string>& Roster() {
  static const auto& roster = Kept<std::vector<std::string>>([] {
    std::vector<std::string> names;
    names.reserve(kRosterCount);
    for (std::size_t i = 0; i < kRosterCount; ++i) names.emplace_back(RosterName(i));
    return names;
  });
  return roster;
}

const std::vector<std::string>& GearList() {
  static const auto& gear = Kept<std::vector<std::string>>([] {
    std::vector<std::string> names = BlockNames("[没有]", kGearFirstItem, kGearCount);
    names[kGearWithTrailingBlank] += ' ';
    return names;
  });
  return gear;
}

const std::vector<std::string>& RuneList() {
  static const auto& runes = Kept<std::vector<std::string>>([] {
    return BlockNames("[没有装备]", kRuneFirstItem, kRuneCount);
  });
  return runes;
}

std::string_view RosterName(std::size_t index) { return kRosterNames[index]; }

int FindRosterExact(std::string_view name) {
  const std::vector<std::string>& roster = Roster();
  for (std::size_t i = 0; i < roster.size(); ++i) {
    if (EqualsIgnoringAsciiCase(roster[i], name)) return static_cast<int>(i);
  }
  return -1;
}

const std::vector<std::string>& ItemCatalogue() {
  static const auto& items = Kept<std::vector<std::string>>([] {
    std::vector<std::string> entries;
    entries.reserve(kItemCount);
    for (std::size_t i = 0; i < kItemCount; ++i) entries.emplace_back(kIndex.entries[i]);
    return entries;
  });
  return items;
}

const std::array<ItemCategoryRow, kItemCategoryCount>& ItemCategory() { return kCategoryRows; }

ItemKey ItemCatalogueKey(std::size_t index) { return kIndex.keys.at(index); }

std::string_view ItemCatalogueName(std::size_t index) {
  return kIndex.entries[index].substr(kItemKeyLength);
}

int FindItem(ItemKey key) {
  const auto& keys = kIndex.keys;
  const auto found = std::find(keys.begin(), keys.end(), key);
  return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

std::string ItemEntryText(ItemKey key) {
  const int index = FindItem(key);
  if (index < 0) return key.Text() + std::string(UnrecognisedMark);
  return std::string(kIndex.entries[static_cast<std::size_t>(index)]);
}

bool IsSpecialItem(std::string_view entryText) {
  return entryText.find("特殊") != std::string_view::npos;
}

}  // namespace osv
