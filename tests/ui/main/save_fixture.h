// Synthetic saves and a throw-away program folder for the main window's tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "savefile/character_record.h"
#include "recording_messages.h"

namespace osv::test {

using Bytes = std::vector<std::uint8_t>;

// A save file's bytes: seeded filler everywhere, fields set by name.
class SaveBytes {
 public:
  explicit SaveBytes(std::uint32_t seed, std::size_t size = 8192);

  // The four stored name bytes, e.g. "AB\0\0" or a code page 936 string.
  SaveBytes& name(const std::string& fourBytes);
  template <std::size_t N>
  SaveBytes& name(const char (&fourBytes)[N]) {
    static_assert(N == 5, "four bytes and the literal's own NUL");
    return name(std::string(fourBytes, 4));
  }
  SaveBytes& money(std::int32_t value);
  SaveBytes& party(std::array<std::uint8_t, 6> bytes);
  SaveBytes& record(int rosterIndex, const CharacterRecord& record);
  CharacterRecord record(int rosterIndex) const;

  Bytes bytes;
};

// A record with distinct, in-range values in every field the sheet shows.
CharacterRecord SampleRecord(int variant);

// A temporary folder standing for the program's folder, with its "save" folder.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path saveDir() const { return root_ / "save"; }
  void Write(const std::string& name, const Bytes& bytes) const;
  void Write(const std::string& name, const SaveBytes& save) const { Write(name, save.bytes); }
  Bytes Read(const std::string& name) const;

 private:
  std::filesystem::path root_;
};

// Offsets of the bytes where two byte strings differ.
std::vector<std::size_t> Differences(const Bytes& before, const Bytes& after);

}  // namespace osv::test
