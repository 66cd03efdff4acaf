// Helpers for tests that work on save files: synthetic save contents, a private temporary folder
// per test, and whole-file reads and writes for byte-by-byte comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"

namespace osv::test {

using Bytes = std::vector<std::uint8_t>;

// `size` pseudo-random bytes. mt19937 gives the same sequence everywhere (unlike the standard
// distributions), so a seed names the same contents on every platform and can be replayed.
inline Bytes SyntheticSave(std::size_t size, std::uint32_t seed) {
  std::mt19937 engine(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(engine() & 0xFF);
  return bytes;
}

inline Bytes SyntheticSave(std::uint32_t seed) {
  return SyntheticSave(static_cast<std::size_t>(layout::kMinimumFileSize), seed);
}

// Copies `bytes` over `save` at `offset`.
inline void Put(Bytes& save, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), save.begin() + offset);
}

// Bytes as "41 42 00", for failure messages.
inline std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

inline std::string Hex(std::string_view bytes) {
  return Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The number of the Failure that `action` throws, or 0 when it completes.
template <typename Action>
int FailureNumber(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

// Compares two whole files and names the first differing offsets rather than dumping both.
inline ::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  std::string differences;
  int shown = 0;
  const std::size_t common = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < common && shown < 8; ++i) {
    if (actual[i] == expected[i]) continue;
    char line[64];
    std::snprintf(line, sizeof line, "\n  offset %zu: %02X, expected %02X", i, actual[i],
                  expected[i]);
    differences += line;
    ++shown;
  }
  if (actual.size() == expected.size() && shown == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "size " << actual.size() << ", expected "
                                       << expected.size() << differences;
}

inline void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for each test, removed afterwards. Tests run in parallel processes, so the
// folder name is random rather than derived from the test's name.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      auto candidate = base / ("osv-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) dir_ = std::move(candidate);
    }
    ASSERT_FALSE(dir_.empty()) << "no temporary folder under " << base;
  }

  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  const std::filesystem::path& dir() const { return dir_; }

  // The test's own rule of one open save.
  OpenSaveSlot openSave;

  // Writes a save file into the folder and returns its path.
  std::filesystem::path WriteSave(std::span<const std::uint8_t> bytes,
                                  const std::string& name = "test.osv") {
    auto path = dir_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace osv::test
