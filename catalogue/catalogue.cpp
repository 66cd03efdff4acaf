#include "catalogue/catalogue.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "catalogue/embedded_data.h"

namespace osv {
namespace {

// "[CCNN]": category byte and number byte in upper-case hex.
constexpr std::size_t kItemKeyLength = 6;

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

std::vector<std::string_view> Entries(const data::EmbeddedLines& table) {
  std::vector<std::string_view> entries;
  for (std::size_t i = 0; i < table.count; ++i) {
    std::string_view line = table.lines[i];
    if (!line.empty() && line.front() != '#') entries.push_back(line);
  }
  return entries;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool HasItemKey(std::string_view entry) {
  return entry.size() > kItemKeyLength && entry[0] == '[' && IsUpperHex(entry[1]) &&
         IsUpperHex(entry[2]) && IsUpperHex(entry[3]) && IsUpperHex(entry[4]) && entry[5] == ']';
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Every name of one item block, keys stripped, in catalogue order.
std::vector<std::string> BlockNames(int first, std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    names.emplace_back(ItemCatalogue()[static_cast<std::size_t>(first) + i].substr(kItemKeyLength));
  }
  return names;
}

}  // namespace

const std::vector<std::string>& Roster() {
  static const std::vector<std::string> roster = [] {
    std::vector<std::string> names;
    for (std::string_view line : Entries(data::kRosterLines)) {
      const std::size_t tab = line.find('\t');
      std::size_t number = 0;
      const auto [end, error] = std::from_chars(line.data(), line.data() + tab, number);
      if (tab == std::string_view::npos || error != std::errc{} || end != line.data() + tab ||
          number != names.size()) {
        Defect("roster", names.size(), "expected its number, a tab and the name");
      }
      names.emplace_back(line.substr(tab + 1));
    }
    if (names.size() != kRosterCount) Defect("roster", names.size(), "wrong entry count");
    return names;
  }();
  return roster;
}

const std::vector<std::string>& GearList() {
  static const std::vector<std::string> gear = [] {
    std::vector<std::string> names{"[没有]"};
    for (std::string& name : BlockNames(kGearFirstItem, kGearCount - 1)) names.push_back(std::move(name));
    names[kGearWithTrailingBlank] += ' ';
    return names;
  }();
  return gear;
}

const std::vector<std::string>& RuneList() {
  static const std::vector<std::string> runes = [] {
    std::vector<std::string> names{"[没有装备]"};
    for (std::string& name : BlockNames(kRuneFirstItem, kRuneCount - 1)) names.push_back(std::move(name));
    return names;
  }();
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
  static const std::vector<std::string> items = [] {
    std::vector<std::string> entries;
    for (std::string_view line : Entries(data::kItemLines)) {
      if (!HasItemKey(line)) Defect("item", entries.size(), "expected \"[CCNN]\" and a name");
      entries.emplace_back(line);
    }
    if (entries.size() != kItemCount) Defect("item", entries.size(), "wrong entry count");
    if (entries[kGearFirstItem].compare(0, 3, "[10") != 0) Defect("item", kGearFirstItem, "not equipment");
    if (entries[kRuneFirstItem].compare(0, 3, "[20") != 0) Defect("item", kRuneFirstItem, "not a rune orb");
    return entries;
  }();
  return items;
}

const std::array<ItemCategoryRow, kItemCategoryCount>& ItemCategory() { return kCategoryRows; }

int FindItem(std::string_view key) {
  const std::vector<std::string>& items = ItemCatalogue();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Every entry starts with a six-byte ASCII key, so its first six characters are six bytes.
    if (EqualsIgnoringAsciiCase(std::string_view(items[i]).substr(0, kItemKeyLength), key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool IsSpecialItem(std::string_view entryText) { return entryText.find("特殊") != std::string_view::npos; }

}  // namespace osv
