#include "catalogue/catalogue.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <system_error>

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

// The bytes of all entries, one after another.
constexpr std::size_t kItemTextSize = [] {
  std::size_t size = 0;
  ForEachEntry(data::kItemLines, [&](std::string_view line) { size += line.size(); });
  return size;
}();

// The entries and their keys, in catalogue order. An entry is found by its offset in one text,
// not by a pointer: a position-independent program would relocate 642 pointers at every start.
struct CatalogueIndex {
  std::array<char, kItemTextSize> text;
  std::array<std::uint16_t, kItemCount + 1> starts;
  std::array<ItemKey, kItemCount> keys;

  constexpr std::string_view Entry(std::size_t index) const {
    const std::size_t start = starts.at(index);
    return {text.data() + start, starts[index + 1] - start};
  }
};
static_assert(kItemTextSize <= UINT16_MAX);

// Made by the compiler: a faulty table fails the build, as Defect cannot run there.
constexpr CatalogueIndex MakeIndex() {
  CatalogueIndex built{};
  std::size_t count = 0;
  std::size_t end = 0;
  ForEachEntry(data::kItemLines, [&](std::string_view line) {
    if (count == kItemCount) Defect("item", count, "wrong entry count");
    const auto key = EntryKey(line);
    if (!key) Defect("item", count, "expected \"[CCNN]\" and a name");
    built.starts[count] = static_cast<std::uint16_t>(end);
    end = static_cast<std::size_t>(std::copy(line.begin(), line.end(), built.text.begin() + end) -
                                   built.text.begin());
    built.keys[count] = *key;
    ++count;
  });
  if (count != kItemCount) Defect("item", count, "wrong entry count");
  built.starts[count] = static_cast<std::uint16_t>(end);
  if (!built.Entry(kGearFirstItem).starts_with("[10")) {
    Defect("item", kGearFirstItem, "not equipment");
  }
  if (!built.Entry(kRuneFirstItem).starts_with("[20")) {
    Defect("item", kRuneFirstItem, "not a rune orb");
  }
  return built;
}

constexpr CatalogueIndex kIndex = MakeIndex();

}  // namespace

const std::vector<std::string>& Roster() {
  static const auto& roster = Kept<std::vector<std::string>>([] {
    std::vector<std::string> names;
    names.reserve(kRosterCount);
    ForEachEntry(data::kRosterLines, [&names](std::string_view line) {
      const std::size_t tab = line.find('\t');
      std::size_t number = 0;
      const auto [end, error] = std::from_chars(line.data(), line.data() + tab, number);
      if (tab == std::string_view::npos || error != std::errc{} || end != line.data() + tab ||
          number != names.size()) {
        Defect("roster", names.size(), "expected its number, a tab and the name");
      }
      names.emplace_back(line.substr(tab + 1));
    });
    if (names.size() != kRosterCount) Defect("roster", names.size(), "wrong entry count");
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
    for (std::size_t i = 0; i < kItemCount; ++i) entries.emplace_back(kIndex.Entry(i));
    return entries;
  });
  return items;
}

const std::array<ItemCategoryRow, kItemCategoryCount>& ItemCategory() { return kCategoryRows; }

ItemKey ItemCatalogueKey(std::size_t index) { return kIndex.keys.at(index); }

std::string_view ItemCatalogueName(std::size_t index) {
  return kIndex.Entry(index).substr(kItemKeyLength);
}

int FindItem(ItemKey key) {
  const auto& keys = kIndex.keys;
  const auto found = std::find(keys.begin(), keys.end(), key);
  return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

std::string ItemEntryText(ItemKey key) {
  const int index = FindItem(key);
  if (index < 0) return key.Text() + std::string(UnrecognisedMark);
  return std::string(kIndex.Entry(static_cast<std::size_t>(index)));
}

bool IsSpecialItem(std::string_view entryText) {
  return entryText.find("特殊") != std::string_view::npos;
}

}  // namespace osv
