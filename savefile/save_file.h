// The one handle through which every save file access goes. It reads and writes bytes in place at
// given offsets and never creates, truncates or extends a file. At most one save file is open at
// any time: every handle of a program shares one OpenSaveSlot, which the program owns.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "savefile/layout.h"
#include "savefile/paths.h"
#include "savefile/system_error.h"

namespace osv {

class SaveFile;

// Which file a handle or a path stands for: device and inode, or volume and file id on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Writes bytes in place at an offset: the open save file, or a record of the writes a save plans.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// Told of every byte a handle reads or writes (a session's seen bytes).
class ByteNotes {
 public:
  virtual ~ByteNotes() = default;
  virtual void Note(std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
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
  // for it, writing. A file without any
  // write bit, and a symbolic link, are opened for reading only, also for root. Throws Failure
  // naming the file and the cause when it is missing, not a plain file, shorter than the
  // layout, or cannot be opened, and when another save file is still open. Messages name the
  // file by `shownAs`, or by its file name when that is empty.
  void Open(const std::filesystem::path& path, std::string shownAs = {},
            Access access = Access::ReadWrite);
  // Names the file that Open(access) opens (closing whatever is open), as Open above does.
  void Name(std::filesystem::path path, std::string shownAs = {});
  void Open(Access access = Access::ReadWrite);
  bool IsOpen() const { return handle_ != kClosed; }
  const std::filesystem::path& path() const { return path_; }

  // Reads `count` bytes at `offset`; the next ReadNext continues behind them.
  std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t count);
  // Reads `count` bytes directly behind the bytes read last.
  std::vector<std::uint8_t> ReadNext(std::size_t count);
  // The same into `bytes`, as many as it holds, allocating nothing.
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes);
  void ReadNext(std::span<std::uint8_t> bytes) { ReadAt(position_, bytes); }
  // Fills `bytes` a piece of `pieceSize` at a time, the first read at `offset` and each next one
  // behind it: how the party and the item lists are read.
  void ReadInPieces(std::int64_t offset, std::span<std::uint8_t> bytes, std::size_t pieceSize);
  // Writes `bytes` at `offset`, which must lie inside the file. Refuses, before writing, a file
  // that has become shorter than the layout, or been deleted or replaced since it was opened.
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override;

  // Every byte read or written from now on is noted in `seen` (nullptr stops it).
  void Track(ByteNotes* seen) { seen_ = seen; }
  ByteNotes* tracking() const { return seen_; }

  // Closing a handle that is not open does nothing.
  void Close();

  // Name of the file for messages.
  std::string DisplayName() const;

  // Throws Failure: "<action>存档文件"<name>"失败: <cause>", for an error code of the system or
  // a refusal of the handle's own.
  [[noreturn]] void Fail(const char* action, int error) const;
  [[noreturn]] void Fail(const char* action, FileFault fault) const;

  // What the guards of the one write path ask of the handle.
  bool writable() const { return writable_; }
  // What the path names where it is a symbolic link (which is read, never written through);
  // empty otherwise.
  const std::filesystem::path& linkTarget() const { return linkTarget_; }
  // The size the file had when it was opened.
  std::int64_t openedSize() const { return size_; }
  // How long a writer waits for another one to finish.
  static constexpr std::chrono::milliseconds kWriterWait{3000};
  // Takes the advisory lock that every writer of a save holds while it writes, waiting up to
  // `wait` for another writer to finish; false when it did not. Taking it again while holding it
  // succeeds at once; one Unlock (or closing) releases it.
  bool Lock(std::chrono::milliseconds wait);
  void Unlock();
  // Turns a handle opened for reading only into one for writing too, on the same file: the new
  // handle is opened first, and the lock taken again at once when the old one held it (another
  // writer can come between only in that instant). False, with the old handle kept, when the
  // file cannot be opened for writing or its path names another file now.
  bool ReopenForWriting();
  FileIdentity Identity() const;
  // The identity of the file a path names now, or nothing when it names none.
  static std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path);
  std::int64_t CurrentSize() const;
  // Makes sure that writing `regions` cannot meet a full disk, also where the file system
  // cannot reserve space (a sparse save: the holes are filled with the zeros they read as).
  void ReserveSpace(std::span<const layout::Region> regions);
  // Puts what was written on the disk.
  void Flush();

 private:
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kClosed = -1;

  void RefuseShortFile();

  // The platform's half (save_file_posix.cpp, save_file_win32.cpp).
  struct Opened {
    NativeHandle handle;
    bool writable;
    std::int64_t size;
    bool refusedAsLink;  // became a link between the look and the opening: read only
  };
  // Opens path_ for reading, and for writing too where `forWriting` and the file allow it.
  // Throws Failure.
  Opened OpenNative(bool forWriting) const;
  void ReadNative(std::int64_t offset, std::span<std::uint8_t> bytes) const;
  void WriteNative(std::int64_t offset, std::span<const std::uint8_t> bytes) const;
  static void CloseNative(NativeHandle handle);
  bool TryLockNative() const;
  void UnlockNative() const;
  // path_ opened again for writing, or kClosed where the file does not allow it.
  NativeHandle OpenForWritingNative() const;
  static std::optional<FileIdentity> IdentityOfNative(NativeHandle handle);
  static int LastSystemError();

  OpenSaveSlot& slot_;
  NativeHandle handle_ = kClosed;
  bool writable_ = false;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  std::filesystem::path path_;
  std::filesystem::path linkTarget_;
  std::string shownAs_;
  ByteNotes* seen_ = nullptr;
  bool locked_ = false;
};

}  // namespace osv
