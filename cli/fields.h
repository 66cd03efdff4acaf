// The ranges osvtool names when a sheet value does not fit; the fields themselves, with their
// option names, JSON keys and captions, are the core's one sheet table.
#pragma once

#include <string_view>

#include "savefile/sheet_fields.h"

namespace osv::cli {

inline constexpr std::string_view kInt16RangeText = "-32768..32767";
inline constexpr std::string_view kByteRangeText = "0..255";
inline constexpr std::string_view kInt32RangeText = "-2147483648..2147483647";

constexpr std::string_view RangeText(FieldRange range) {
  return range == FieldRange::Int16 ? kInt16RangeText : kByteRangeText;
}

}  // namespace osv::cli
