// The GoogleTest side of the shared test support: a private temporary folder per test, whole-file
// comparisons as assertion results, and the number of the Failure an action throws.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "savefile/failure.h"
#include "savefile/save_file.h"
#include "testsupport/save_bytes.h"
#include "testsupport/under_strace.h"

namespace osv::test {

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
  const std::string differences = ByteDifferences(actual, expected);
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences;
}

// A fresh folder for each test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = std::make_unique<TempFolder>(); }
  void TearDown() override { folder_.reset(); }

  const std::filesystem::path& dir() const { return folder_->path(); }

  // Writes a save file into the folder and returns its path.
  std::filesystem::path WriteSave(std::span<const std::uint8_t> bytes,
                                  const std::string& name = "test.osv") {
    auto path = dir() / PathFromUtf8(name);
    WriteFileBytes(path, bytes);
    return path;
  }

  // The test's own rule of one open save.
  OpenSaveSlot openSave;

 private:
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace osv::test
