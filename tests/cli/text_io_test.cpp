// osvtool's own output buffer: every byte arrives once and in order, whatever the sizes of the
// pieces against the buffer, and a stream tied to another lets the other's text go first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/text_io.h"
#include "savefile/paths.h"
#include "testsupport/save_bytes.h"

namespace osv::cli::test {
namespace {

// A file for reading and writing in a folder of its own. Not tmpfile(): on Windows it makes its
// files in the drive's root, where test programs running side by side meet each other's names.
struct ScratchFile {
  osv::test::TempFolder folder;
  OwnedFile file = OpenFile(folder.path() / "out", "w+b");

  std::FILE* get() const { return file.get(); }
  int descriptor() const { return fileno(file.get()); }
  explicit operator bool() const { return file != nullptr; }
};

std::string Contents(std::FILE* file) {
  std::rewind(file);
  return ReadAll(file).value_or("(unreadable)");
}

// A piece of `size` bytes, telling apart where each piece starts.
std::string Piece(std::size_t size, char first) {
  std::string piece(size, '.');
  if (size > 0) piece[0] = first;
  return piece;
}

TEST(TextOutputTest, PiecesAroundTheBufferSizeArriveWholeAndInOrder) {
  constexpr std::size_t kBuffer = 16;
  const std::vector<std::vector<std::size_t>> cases{
      {1, 2, 3},          // all fit
      {16},               // exactly the buffer
      {15, 1, 16},        // filling it to the brim, then a full one
      {10, 7},            // the second does not fit behind the first
      {10, 40, 3},        // larger than the buffer after something buffered
      {0, 33, 0, 16, 5},  // empty pieces in between
  };
  for (const auto& sizes : cases) {
    ScratchFile file;
    ASSERT_TRUE(file);
    std::string expected;
    {
      FileOut out(file.descriptor(), kBuffer);
      char first = 'a';
      for (const std::size_t size : sizes) {
        const std::string piece = Piece(size, first++);
        out << piece;
        expected += piece;
      }
      EXPECT_TRUE(out.Flush());
    }
    EXPECT_EQ(Contents(file.get()), expected) << "pieces of " << ::testing::PrintToString(sizes);
  }
}

TEST(TextOutputTest, WhatIsLeftIsWrittenWhenTheOutputGoes) {
  ScratchFile file;
  ASSERT_TRUE(file);
  { FileOut(file.descriptor(), 64) << "金钱: " << 5000 << '\n'; }
  EXPECT_EQ(Contents(file.get()), "金钱: 5000\n");
}

TEST(TextOutputTest, AnErrorFollowsWhatWasPrintedBeforeIt) {
  ScratchFile file;
  ASSERT_TRUE(file);
  FileOut out(file.descriptor(), 1024);
  FileOut err(file.descriptor(), 0, &out);
  out << "first\n";
  err << "osvtool: "
      << "wrong\n";
  out << "second\n";
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(Contents(file.get()), "first\nosvtool: wrong\nsecond\n");
}

TEST(TextOutputTest, NumbersAreWrittenInFull) {
  StringOut out;
  out << -2147483648 << ' ' << std::size_t{18446744073709551615u} << ' ' << 0;
  EXPECT_EQ(out.str(), "-2147483648 18446744073709551615 0");
}

#ifndef _WIN32
// A full device is a POSIX one.
TEST(TextOutputTest, AFailedWriteIsReportedByEveryLaterFlush) {
  const OwnedFile full = OpenFile("/dev/full", "w");
  ASSERT_TRUE(full);
  FileOut out(fileno(full.get()), 8);
  out << "more than the buffer holds";
  EXPECT_FALSE(out.Flush());
  EXPECT_FALSE(out.Flush());
}
#endif

}  // namespace
}  // namespace osv::cli::test
