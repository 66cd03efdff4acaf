/*
 * Compares two save images and tells their differences as changes of named fields, plus the ranges
 * of differing bytes that no field accounts for. CompareSaves checks both sizes and hands the
 * bytes to a Comparer, which goes through hero name, money, party, character records and item
 * lists. Each step that reports a change also marks the bytes it covers in one shared map. The
 * last step collects the differing bytes left unmarked, so a difference is reported even where no
 * field shows it. SaveComparison then turns the result into lines or a one-line summary.
 */
#include "savefile/save_comparison.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "catalogue/catalogue.h"
#include "catalogue/item_key.h"
#include "savefile/character_record.h"
#include "savefile/conversions.h"
#include "savefile/failure.h"
#include "savefile/item_slots.h"
#include "savefile/save_fields.h"
#include "savefile/sheet_fields.h"

namespace osv {
namespace {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::string_view kArrow = " → ";
inline constexpr std::string_view kTailCaption = "未显示的字节";
// The most ranges one line names; the rest are counted.
inline constexpr std::size_t kRangesShown = 32;

std::string Hex(Bytes bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += Format2(byte);
  }
  return text;
}

std::string RuneText(std::uint8_t byte) { return RuneCaption(byte); }

// The byte is a zero-based index into the gear list; one past its end gets a caption of its own
// instead of an out-of-range read.
std::string GearText(std::uint8_t byte) {
  return byte < GearList().size() ? GearList()[byte] : UnlistedGearCaption(byte);
}

std::string MemberText(std::uint8_t number) {
  // Party numbers count from 1 while the roster counts from 0: number 3 is Roster()[2]. Zero and
  // numbers past the roster are shown as unknown.
  return number >= 1 && number <= Roster().size() ? Roster()[number - 1u]
                                                  : "[未知 " + NumberToText(number) + "]";
}

std::string PartyText(const std::vector<std::uint8_t>& members) {
  // Keeps a side of the change line from being blank when the party has no members.
  if (members.empty()) return "(空)";
  std::string text;
  for (const std::uint8_t member : members) {
    if (!text.empty()) text += "、";
    text += MemberText(member);
  }
  return text;
}

// A field of a character record: its caption, its bytes and how the sheet shows them.
struct RecordField {
  std::string caption;
  // Counted in bytes from the start of the record, not of the file; CompareRecord adds the
  // record's own offset.
  int offset;
  int length;
  std::function<std::string(const CharacterRecord&)> text;
};

// Describes the record layout as a list. The order of the pushes does not matter, since
// RecordFields sorts by offset, but each byte must be covered once or its check throws.
std::vector<RecordField> MakeRecordFields() {
  std::vector<RecordField> fields;
  // The table's words and attributes stand in record order.
  for (std::size_t i = 0; i < kSheetNumberFields.size(); ++i) {
    const SheetNumberField& field = kSheetNumberFields[i];
    const bool word = i < kSheetWordCount;
    // Words take two bytes each from the record's start, so word 3 lies at offset 6. Attributes
    // take one byte each, counted from Power.
    const int offset = word ? static_cast<int>(2 * i)
                            : static_cast<int>(CharacterRecord::Attribute::Power) +
                                  static_cast<int>(i - kSheetWordCount);
    // The index is captured by value, here and in the loops below, because the functions are
    // called long after the loop variable is gone.
    fields.push_back({std::string(field.caption), offset, word ? 2 : 1,
                      [i](const CharacterRecord& r) {
                        return NumberToText(SheetBoxNumber(r, i));
                      }});
  }
  for (int row = 0; row < CharacterRecord::kMagicRows; ++row) {
    // One byte holds both numbers of a row, so they form one field shown as "left/right"; a change
    // of either half shows the pair.
    fields.push_back({std::string(kMagicCaption) + NumberToText(row + 1),
                      CharacterRecord::kMagicPairOffset + row, 1, [row](const CharacterRecord& r) {
                        const std::uint8_t pair = r.magicPair(row);
                        return NumberToText(MagicLeft(pair)) + "/" + NumberToText(MagicRight(pair));
                      }});
  }
  fields.push_back({std::string(kWeaponLevelCaption), CharacterRecord::kWeaponLevelOffset, 1,
                    [](const CharacterRecord& r) { return NumberToText(r.weaponLevel()); }});
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    fields.push_back({std::string(kRuneSlotCaptions[static_cast<std::size_t>(slot)]),
                      CharacterRecord::kRuneOffset + slot, 1,
                      [slot](const CharacterRecord& r) { return RuneText(r.rune(slot)); }});
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    fields.push_back({std::string(kArmourSlotCaptions[static_cast<std::size_t>(slot)]),
                      CharacterRecord::kArmourOffset + slot, 1,
                      [slot](const CharacterRecord& r) { return GearText(r.armour(slot)); }});
  }
  // The record's remaining bytes form one field shown in hex: a change of a single byte prints the
  // whole tail on both sides and explains all of it.
  fields.push_back({std::string(kTailCaption), CharacterRecord::kTailOffset,
                    CharacterRecord::kTailSize, [](const CharacterRecord& r) {
                      return Hex(Bytes(r.bytes()).subspan(CharacterRecord::kTailOffset,
                                                          CharacterRecord::kTailSize));
                    }});
  return fields;
}

const std::vector<RecordField>& RecordFields() {
  // Built and checked once, at the first call. If the check throws, the static stays uninitialised
  // and the next call tries again.
  static const std::vector<RecordField> fields = [] {
    std::vector<RecordField> made = MakeRecordFields();
    // Every byte of a record belongs to exactly one field, so no record byte goes unnamed.
    std::sort(made.begin(), made.end(),
              [](const RecordField& a, const RecordField& b) { return a.offset < b.offset; });
    // Where the next field has to start. After a two-byte field at offset 0 it is 2: a field at 1
    // would overlap, one at 3 would leave a gap, and both throw.
    int next = 0;
    for (const RecordField& field : made) {
      if (field.offset != next) throw std::logic_error("record fields do not tile the record");
      next += field.length;
    }
    // The loop cannot see bytes missing after the last field, or a last field reaching past the
    // record; this does.
    if (next != layout::kRecordSize) throw std::logic_error("record fields do not tile the record");
    return made;
  }();
  return fields;
}

// Builds the comparison, marking which differing bytes a named field accounts for.
class Comparer {
 public:
  // The map reaches only as far as the shorter file, since bytes beyond it have no counterpart to
  // compare with.
  Comparer(Bytes before, Bytes after)
      : before_(before), after_(after), explained_(std::min(before.size(), after.size())) {}

  // To be called once, as it moves the result out. The order of the steps is the order of the
  // lines shown, and CollectOtherBytes must come last because it relies on the marks of all the
  // others.
  SaveComparison Run() {
    result_.sizeBefore = static_cast<std::int64_t>(before_.size());
    result_.sizeAfter = static_cast<std::int64_t>(after_.size());
    CompareHeroName();
    CompareMoney();
    CompareParty();
    for (int index = 0; index < layout::kRosterSize; ++index) CompareRecord(index);
    CompareItems();
    CollectOtherBytes();
    return std::move(result_);
  }

 private:
  Bytes Before(const layout::Region& region) const { return Slice(before_, region); }
  Bytes After(const layout::Region& region) const { return Slice(after_, region); }
  static Bytes Slice(Bytes bytes, const layout::Region& region) {
    // subspan does not check its bounds, so the region must lie within the bytes; the length check
    // in CompareSaves comes before any slice is taken.
    return bytes.subspan(static_cast<std::size_t>(region.offset),
                         static_cast<std::size_t>(region.length));
  }

  // Marks the whole region, equal bytes included. That does no harm, as CollectOtherBytes looks at
  // the marks only where the bytes differ. The region must end within the shorter file, for
  // nothing here checks it.
  void Explain(const layout::Region& region) {
    std::fill_n(explained_.begin() + static_cast<std::ptrdiff_t>(region.offset),
                static_cast<std::size_t>(region.length), true);
  }

  // A roster index of -1 stands for a field that belongs to no character. The item text stays
  // empty, as only moves use it.
  void Change(const layout::Region& region, int rosterIndex, std::string_view field,
              std::string before, std::string after) {
    result_.fields.push_back({FieldChange::Kind::Changed,
                              rosterIndex,
                              std::string(field),
                              {},
                              std::move(before),
                              std::move(after)});
    Explain(region);
  }

  void CompareHeroName() {
    const std::string before = DecodeHeroName(Before(layout::kHeroNameField));
    const std::string after = DecodeHeroName(After(layout::kHeroNameField));
    // The decoded names are compared, not the bytes: where the bytes differ but decode to the same
    // name, nothing is explained here and they are reported among the other bytes.
    if (before != after) {
      Change(layout::kHeroNameField, -1, kHeroNameCaption, "\"" + before + "\"",
             "\"" + after + "\"");
    }
  }

  void CompareMoney() {
    const auto money = [](Bytes bytes) { return DecodeMoney(bytes.first<4>()); };
    const std::int32_t before = money(Before(layout::kMoneyField));
    const std::int32_t after = money(After(layout::kMoneyField));
    if (before != after) {
      Change(layout::kMoneyField, -1, kMoneyCaption, NumberToText(before), NumberToText(after));
    }
  }

  void CompareParty() {
    const auto party = [](Bytes bytes) { return DecodeParty(bytes.first<layout::kPartySize>()); };
    const auto before = party(Before(layout::kPartyBytes));
    const auto after = party(After(layout::kPartyBytes));
    if (before == after) return;
    // Not done through Change, which would mark all of the party's bytes as explained.
    result_.fields.push_back({FieldChange::Kind::Changed,
                              -1,
                              std::string(kPartyCaption),
                              {},
                              PartyText(before),
                              PartyText(after)});
    // Only the places whose member differs: bytes behind both parties' ends stay unexplained.
    for (std::size_t k = 0; k < static_cast<std::size_t>(layout::kPartySize); ++k) {
      // -1 stands for a place behind a party's end and equals no stored byte. With {1, 2} before
      // and {1, 3, 2} after, places 1 and 2 are explained (2 against 3, none against 2), while
      // place 0 and those from 3 on are not.
      const int b = k < before.size() ? before[k] : -1;
      const int a = k < after.size() ? after[k] : -1;
      if (a != b) Explain({layout::kPartyBytes.offset + static_cast<std::int64_t>(k), 1});
    }
  }

  void CompareRecord(int index) {
    const layout::Region region{layout::RecordOffset(index), layout::kRecordSize};
    CharacterRecord::Bytes before{};
    CharacterRecord::Bytes after{};
    const Bytes first = Before(region);
    const Bytes second = After(region);
    std::copy(first.begin(), first.end(), before.begin());
    std::copy(second.begin(), second.end(), after.begin());
    if (before == after) return;
    const CharacterRecord was(before);
    const CharacterRecord now(after);
    for (const RecordField& field : RecordFields()) {
      const auto at = static_cast<std::size_t>(field.offset);
      const auto length = static_cast<std::size_t>(field.length);
      // The stored bytes decide, not the shown text, so a change between two values that look
      // alike is still reported.
      if (std::equal(before.begin() + at, before.begin() + at + length, after.begin() + at)) {
        continue;
      }
      std::string shownBefore = field.text(was);
      std::string shownAfter = field.text(now);
      // Two entries of one name (the gear list has some): the stored numbers tell them apart.
      if (shownBefore == shownAfter) {
        shownBefore.append("(").append(NumberToText(before[at])).append(")");
        shownAfter.append("(").append(NumberToText(after[at])).append(")");
      }
      // The field's offset is moved from the record to the file, so that the right character's
      // bytes are marked.
      Change({region.offset + field.offset, field.length}, index, field.caption,
             std::move(shownBefore), std::move(shownAfter));
    }
  }

  void CompareItems() {
    const auto inventory = [](Bytes bytes) {
      return DecodeItemSlots(
          Slice(bytes, layout::kNormalItemSlots).first<layout::kNormalItemSlots.length>(),
          Slice(bytes, layout::kSpecialItemSlots).first<layout::kSpecialItemSlots.length>());
    };
    const Inventory before = inventory(before_);
    const Inventory after = inventory(after_);
    // Each list is compared by itself: an item that went from one to the other is removed here and
    // added there. The slot size turns slot numbers into byte offsets; a special slot is one byte.
    CompareList(kNormalItemsCaption, before.normal, after.normal, layout::kNormalItemSlots,
                layout::kNormalSlotSize);
    CompareList(kSpecialItemsCaption, before.special, after.special, layout::kSpecialItemSlots, 1);
  }

  // Items kept in order (the longest common run) are left alone; an item that is only in one
  // list is added or removed; one that is in both but out of that run has moved.
  void CompareList(std::string_view caption, const std::vector<ItemKey>& before,
                   const std::vector<ItemKey>& after, const layout::Region& region, int slotSize) {
    if (before == after) return;
    const std::size_t n = before.size();
    const std::size_t m = after.size();
    // common[i][j] is the length of the longest common run, gaps allowed, of before from i on and
    // after from j on. The extra row and column of zeros stand for an empty rest. Filling from the
    // end backwards has the three cells each one needs ready.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        common[i][j] = before[i] == after[j] ? common[i + 1][j + 1] + 1
                                             : std::max(common[i + 1][j], common[i][j + 1]);
      }
    }
    std::vector<bool> keptBefore(n);
    std::vector<bool> keptAfter(m);
    // Follows the table from the front, skipping the item whose loss keeps the longer run. With A
    // B C before and B C A after, common[1][0] is 2 and common[0][1] is 1, so A is skipped and B
    // and C are kept.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
      if (before[i] == after[j]) {
        keptBefore[i++] = true;
        keptAfter[j++] = true;
      } else if (common[i + 1][j] >= common[i][j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
    const auto slotText = [](std::size_t slot) { return "第" + std::to_string(slot + 1) + "格"; };
    std::vector<FieldChange> added;
    std::vector<FieldChange> moved;
    for (std::size_t i = 0; i < n; ++i) {
      if (keptBefore[i]) continue;
      // Looks for the same item among those of the new list not yet kept or claimed. In the
      // example above A is found at index 2 and reported as moved from slot 1 to slot 3.
      std::size_t j = 0;
      while (j < m && (keptAfter[j] || !(after[j] == before[i]))) ++j;
      if (j == m) {
        result_.fields.push_back({FieldChange::Kind::Removed,
                                  -1,
                                  std::string(caption),
                                  {},
                                  ItemEntryText(before[i]),
                                  {}});
        continue;
      }
      // Claims the counterpart, so that equal items pair off one to one: with A A before and a
      // single A after, one is kept and the other removed. It also keeps the loop below from
      // reporting the item as added.
      keptAfter[j] = true;
      moved.push_back({FieldChange::Kind::Moved, -1, std::string(caption), ItemEntryText(before[i]),
                       slotText(i), slotText(j)});
    }
    for (std::size_t j = 0; j < m; ++j) {
      if (!keptAfter[j]) {
        added.push_back(
            {FieldChange::Kind::Added, -1, std::string(caption), {}, {}, ItemEntryText(after[j])});
      }
    }
    // Removals were pushed at once, while additions and moves were held back, so each list's lines
    // come as removed, added, moved.
    result_.fields.insert(result_.fields.end(), added.begin(), added.end());
    result_.fields.insert(result_.fields.end(), moved.begin(), moved.end());
    // The slots whose item differs; slots behind both lists' ends stay unexplained.
    for (std::size_t slot = 0; slot < std::max(n, m); ++slot) {
      // Goes by position, not by what was reported: with A B before and X A B after the only line
      // is the added X, yet all three slots hold something else and must be explained, or the
      // shifted bytes would be listed as unexplained.
      const bool differs = slot >= n || slot >= m || !(before[slot] == after[slot]);
      if (differs) {
        Explain({region.offset + static_cast<std::int64_t>(slot) * slotSize, slotSize});
      }
    }
  }

  void CollectOtherBytes() {
    const std::size_t common = explained_.size();
    // Joins neighbouring bytes into ranges, which works because offsets arrive in ascending order:
    // 0x10, 0x11 and 0x14 become a range of two bytes and a range of one.
    const auto add = [this](std::int64_t at) {
      auto& ranges = result_.otherBytes;
      if (!ranges.empty() && ranges.back().end() == at) {
        ++ranges.back().length;
      } else {
        ranges.push_back({at, 1});
      }
    };
    for (std::size_t at = 0; at < common; ++at) {
      if (before_[at] != after_[at] && !explained_[at]) add(static_cast<std::int64_t>(at));
    }
    const std::size_t longer = std::max(before_.size(), after_.size());
    // What the longer file has beyond the shorter is one range of its own, whatever the bytes
    // hold, and is not joined to a range that ends right before it.
    if (longer > common) {
      result_.otherBytes.push_back({static_cast<std::int64_t>(common),
                                    static_cast<std::int64_t>(longer - common)});
    }
  }

  // Views only: the caller's buffers must outlive the Comparer. The result holds copies of its own
  // and may be kept longer.
  Bytes before_;
  Bytes after_;
  std::vector<bool> explained_;
  SaveComparison result_;
};

}  // namespace

std::string FieldChange::Text() const {
  std::string text;
  // Put before the caption only for fields of a character record; the others carry -1.
  if (rosterIndex >= 0) text = Roster()[static_cast<std::size_t>(rosterIndex)] + " ";
  text += field;
  switch (kind) {
    case Kind::Changed: return text + " " + before + std::string(kArrow) + after;
    case Kind::Added: return text + " 增加 " + after;
    case Kind::Removed: return text + " 移除 " + before;
    case Kind::Moved: return text + " " + item + " " + before + std::string(kArrow) + after;
  }
  // Reached only for a kind outside the enumerators, which gets the bare caption.
  return text;
}

std::int64_t SaveComparison::OtherByteCount() const {
  std::int64_t count = 0;
  for (const layout::Region& range : otherBytes) count += range.length;
  return count;
}

// The end shown is the last byte inside the range: offset 0x10 with length 3 gives
// "0x0010-0x0012". Four digits are the least width, not the most; two 64-bit offsets still fit the
// buffer.
std::string RangeText(const layout::Region& range) {
  char text[48];
  if (range.length == 1) {
    std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(range.offset));
  } else {
    std::snprintf(text, sizeof text, "0x%04llX-0x%04llX",
                  static_cast<unsigned long long>(range.offset),
                  static_cast<unsigned long long>(range.end() - 1));
  }
  return text;
}

std::vector<std::string> SaveComparison::Lines() const {
  std::vector<std::string> lines;
  for (const FieldChange& change : fields) lines.push_back(change.Text());
  // Files of unequal length also have a range behind the shorter one's end, so this line is
  // followed by the one for other bytes.
  if (sizeBefore != sizeAfter) {
    lines.push_back("文件长度 " + std::to_string(sizeBefore) + std::string(kArrow) +
                    std::to_string(sizeAfter) + " 字节");
  }
  if (!otherBytes.empty()) {
    std::string line = "另有 " + std::to_string(OtherByteCount()) + " 个字节不同:";
    for (std::size_t i = 0; i < otherBytes.size() && i < kRangesShown; ++i) {
      line += (i == 0 ? " " : ", ") + RangeText(otherBytes[i]);
    }
    if (otherBytes.size() > kRangesShown) {
      // Tells the number of all ranges, not of those left out: with 40 ranges, 32 are named and
      // the line ends in 40. The byte count at its start covers them all too.
      line += " 等 " + std::to_string(otherBytes.size()) + " 段";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string SaveComparison::Summary() const {
  const std::vector<std::string> lines = Lines();
  // No lines means the files are equal byte for byte, since each differing byte is either
  // explained by a reported field or listed in a range.
  if (lines.empty()) return "相同";
  if (lines.size() == 1) return lines[0];
  // The count includes the line shown, and all unexplained ranges together count as one: five
  // lines give the first followed by 5.
  return lines[0] + " 等 " + std::to_string(lines.size()) + " 处不同";
}

SaveComparison CompareSaves(std::span<const std::uint8_t> before,
                            std::span<const std::uint8_t> after) {
  // Throws before any field is read, and also when only one of the two is too short; the message
  // does not tell which.
  if (before.size() < static_cast<std::size_t>(layout::kMinimumFileSize) ||
      after.size() < static_cast<std::size_t>(layout::kMinimumFileSize)) {
    throw Failure(Failure::kFileError, "文件太短, 不是存档 (至少 " +
                                           std::to_string(layout::kMinimumFileSize) + " 字节)");
  }
  return Comparer(before, after).Run();
}

}  // namespace osv
