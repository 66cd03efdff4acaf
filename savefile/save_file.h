// The one handle through which every save file access goes. It reads and writes bytes in place at
// given offsets and never creates, truncates or extends a file. At most one save file is open at
// any time in the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace osv {

class SeenBytes;

class SaveFile {
 public:
  SaveFile() = default;
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // Opens an existing save file for reading and, where the file allows it, writing. Throws
  // Failure naming the file and the cause when it is missing, not a plain file, shorter than the
  // layout, or cannot be opened, and when another save file is still open. Messages name the
  // file by `shownAs`, or by its file name when that is empty.
  void Open(const std::filesystem::path& path, std::string shownAs = {});
  bool IsOpen() const { return handle_ != kClosed; }
  const std::filesystem::path& path() const { return path_; }

  // Reads `count` bytes at `offset`; the next ReadNext continues behind them.
  std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t count);
  // Reads `count` bytes directly behind the bytes read last.
  std::vector<std::uint8_t> ReadNext(std::size_t count);
  // Writes `bytes` at `offset`, which must lie inside the file. Refuses, before writing, a file
  // that has become shorter than the layout, or been deleted or replaced since it was opened.
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);

  // Every byte read or written from now on is noted in `seen` (nullptr stops it).
  void Track(SeenBytes* seen) { seen_ = seen; }
  SeenBytes* tracking() const { return seen_; }

  // Closing a handle that is not open does nothing.
  void Close();
  // Closes whichever save file is open.
  static void CloseAll();

  // Name of the file for messages.
  std::string DisplayName() const;

 private:
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kClosed = -1;

  [[noreturn]] void Fail(const char* action, int error) const;
  void RefuseShortFile();
  void ReserveLayout();

  NativeHandle handle_ = kClosed;
  bool writable_ = false;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  bool reserved_ = false;  // the layout's space is taken (POSIX)
  std::filesystem::path path_;
  std::string shownAs_;
  SeenBytes* seen_ = nullptr;
};

// The user's words for an operating-system error code (errno on POSIX, GetLastError on Windows).
std::string DescribeSystemError(int error);

// The file-name part of a path, as UTF-8 text for messages.
std::string FileDisplayName(const std::filesystem::path& path);

}  // namespace osv
