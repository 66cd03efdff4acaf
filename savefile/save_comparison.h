// What tells two saves apart, field by field in the windows' words: the hero name, the money,
// the party, each roster character's sheet fields (and the bytes the sheet does not show), both
// item lists, and every other byte that differs, by its offsets. A backup is compared with its
// save this way before it is restored, and osvtool compares any two saves.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "savefile/layout.h"

namespace osv {

struct FieldChange {
  enum class Kind {
    Changed,  // before → after
    Added,    // an item only in the second save: `after` is its entry
    Removed,  // an item only in the first save: `before` is its entry
    Moved,    // an item in both, in another slot: `before` and `after` are the slots
  };
  Kind kind = Kind::Changed;
  int rosterIndex = -1;  // the character whose sheet holds the field, or -1
  std::string field;     // its caption, e.g. "等级", "金钱", "普通物品"
  std::string item;      // the item's entry, for Moved
  std::string before;
  std::string after;

  // One line, e.g. "艾琳娜 等级 11 → 99" or "普通物品 增加 [0901]药草".
  std::string Text() const;
  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

struct SaveComparison {
  std::int64_t sizeBefore = 0;
  std::int64_t sizeAfter = 0;
  std::vector<FieldChange> fields;
  // Differing bytes that no field above accounts for (also the tail of the longer file), as
  // disjoint ranges in file order.
  std::vector<layout::Region> otherBytes;

  bool same() const { return fields.empty() && otherBytes.empty() && sizeBefore == sizeAfter; }
  std::int64_t OtherByteCount() const;
  // Every difference, one a line: the fields, then the size and the other bytes.
  std::vector<std::string> Lines() const;
  // The differences in one line, for a list.
  std::string Summary() const;
};

// Compares `before` with `after`, both whole save files. Throws Failure for a file shorter than
// the layout, which is no save.
SaveComparison CompareSaves(std::span<const std::uint8_t> before,
                            std::span<const std::uint8_t> after);

// "0x0A64" or "0x0A64-0x0A67" (the last byte included).
std::string RangeText(const layout::Region& range);

}  // namespace osv
