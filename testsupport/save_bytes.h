// Support shared by the tests, the benchmarks and the tools: synthetic save contents and a
// builder that sets fields by name, byte comparisons that name where bytes differ, whole-file
// reads and writes, and throw-away folders. Nothing here depends on a test framework.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/character_record.h"
#include "savefile/layout.h"

namespace osv::test {

using Bytes = std::vector<std::uint8_t>;

// `size` pseudo-random bytes. mt19937 gives the same sequence everywhere (unlike the standard
// distributions), so a seed names the same contents on every platform and can be replayed.
Bytes SyntheticSave(std::size_t size, std::uint32_t seed);
// The same, exactly as long as the layout.
Bytes SyntheticSave(std::uint32_t seed);

// Copies `bytes` over `save` at `offset`.
void Put(Bytes& save, std::int64_t offset, std::span<const std::uint8_t> bytes);

// Bytes as "41 42 00", for failure messages.
std::string Hex(std::span<const std::uint8_t> bytes);
std::string Hex(std::string_view bytes);

// Empty when the two are equal; else their sizes or the first differing offsets with both values.
std::string ByteDifferences(const Bytes& actual, const Bytes& expected);
// Every offset at which two byte strings differ, a longer one's tail included.
std::vector<std::size_t> DifferingOffsets(const Bytes& before, const Bytes& after);

// Whole-file access; WriteFileBytes throws std::runtime_error when the file cannot be written.
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Bytes ReadFileBytes(const std::filesystem::path& path);

// A save cut short, as a process killed mid-write leaves it: the journal of its money and hero
// name written, the money overwritten with 0x04030201, the name not yet. Throws
// std::runtime_error when another writer holds the save; Failure when it cannot be opened.
void InterruptSave(const std::filesystem::path& path);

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

// A fresh folder under the system's temporary folder, removed with everything in it by the
// destructor. Folders are made with random names, since tests run in parallel processes.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "osv-test-");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A folder standing for the program's folder, with its "save" folder.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::filesystem::path& path() const { return root_.path(); }
  std::filesystem::path saveDir() const { return path() / "save"; }
  void Write(const std::string& name, const Bytes& bytes) const;
  void Write(const std::string& name, const SaveBytes& save) const { Write(name, save.bytes); }
  Bytes Read(const std::string& name) const;

 private:
  TempFolder root_;
};

}  // namespace osv::test
