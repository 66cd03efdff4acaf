// The one handle through which every save file access goes. It reads and writes bytes in place at
// given offsets and never creates, truncates or extends a file. At most one save file is open at
// any time: every handle of a program shares one OpenSaveSlot, which the program owns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace osv {

class SaveFile;
class SeenBytes;

// Writes bytes in place at an offset: the open save file, or a record of the writes a save plans.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// The one place for an open save file in a program; "close all" closes whatever holds it.
class OpenSaveSlot {
 public:
  OpenSaveSlot() = default;
  OpenSaveSlot(const OpenSaveSlot&) = delete;
  OpenSaveSlot& operator=(const OpenSaveSlot&) = delete;

  bool taken() const { return holder_ != nullptr; }
  // Closes whichever save file is open.
  void CloseAll();

 private:
  friend class SaveFile;
  SaveFile* holder_ = nullptr;
};

class SaveFile : public ByteWriter {
 public:
  explicit SaveFile(OpenSaveSlot& slot) : slot_(slot) {}
  ~SaveFile() override;
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  enum class Access { ReadWrite, ReadOnly };

  // Opens an existing save file for reading and, where the file allows it and `access` asks
  // for it, writing. Throws Failure naming the file and the cause when it is missing, not a
  // plain file, shorter than the layout, or cannot be opened, and when another save file is
  // still open. Messages name the file by `shownAs`, or by its file name when that is empty.
  void Open(const std::filesystem::path& path, std::string shownAs = {},
            Access access = Access::ReadWrite);
  bool IsOpen() const { return handle_ != kClosed; }
  const std::filesystem::path& path() const { return path_; }

  // Reads `count` bytes at `offset`; the next ReadNext continues behind them.
  std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t count);
  // Reads `count` bytes directly behind the bytes read last.
  std::vector<std::uint8_t> ReadNext(std::size_t count);
  // Writes `bytes` at `offset`, which must lie inside the file. Refuses, before writing, a file
  // that has become shorter than the layout, or been deleted or replaced since it was opened.
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override;

  // Every byte read or written from now on is noted in `seen` (nullptr stops it).
  void Track(SeenBytes* seen) { seen_ = seen; }
  SeenBytes* tracking() const { return seen_; }

  // Closing a handle that is not open does nothing.
  void Close();

  // Name of the file for messages.
  std::string DisplayName() const;

 private:
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kClosed = -1;

  [[noreturn]] void Fail(const char* action, int error) const;
  void RefuseShortFile();
  void ReserveLayout();

  OpenSaveSlot& slot_;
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
// A whole path, as UTF-8 text for messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace osv
