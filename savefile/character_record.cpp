#include "savefile/character_record.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "savefile/conversions.h"
#include "savefile/save_file.h"

namespace osv {
std::int16_t CharacterRecord::word(Word field) const {
  const auto at = static_cast<std::size_t>(field);
  return static_cast<std::int16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

void CharacterRecord::setWord(Word field, std::int16_t value) {
  const auto at = static_cast<std::size_t>(field);
  const auto bits = static_cast<std::uint16_t>(value);
  bytes_[at] = static_cast<std::uint8_t>(bits);
  bytes_[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

CharacterRecord ReadRecord(SaveFile& file, std::int32_t offset) {
  CharacterRecord::Bytes bytes{};
  file.ReadAt(offset, bytes);
  return CharacterRecord(bytes);
}

void WriteRecord(ByteWriter& file, std::int32_t offset, const CharacterRecord& record) {
  file.WriteAt(offset, record.bytes());
}

std::string RuneCaption(int index) {
  const auto& runes = RuneList();
  if (index >= 0 && static_cast<std::size_t>(index) < runes.size()) {
    return runes[static_cast<std::size_t>(index)];
  }
  return "[未知 " + NumberToText(index) + "]";
}

std::string UnlistedGearCaption(int byte) { return "[未知 " + NumberToText(byte) + "]"; }

}  // namespace osv
