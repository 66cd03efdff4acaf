// The save's handle on Windows: a file handle shared with the game, a lock far beyond the save's
// end for the writers' lock, FlushFileBuffers.
#include <windows.h>

#include "savefile/save_file.h"
#include "savefile/system_error.h"

namespace osv {
namespace {

// The game may keep the save open, read it and write it while the editor holds it. Deleting or
// replacing it is not shared: a file deleted while open goes when the editor closes it, and the
// bytes written to it meanwhile would be lost (Linux checks for that at each write instead).
constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Locks on Windows are mandatory, so the writers' lock takes a byte far beyond any save's end,
// where it hinders no reader.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

int SaveFile::LastSystemError() { return static_cast<int>(GetLastError()); }

SaveFile::Opened SaveFile::OpenNative(bool forWriting) const {
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail("打开", LastSystemError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail("打开", FileFault::kFolder);
  // The read-only attribute is the player's "do not change this save"; it is honoured even where
  // the file system would let the write through.
  Opened opened{kClosed, forWriting && !(attributes & FILE_ATTRIBUTE_READONLY), 0, false};
  // OPEN_EXISTING: a save that vanished must fail, not reappear empty.
  HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ | (opened.writable ? GENERIC_WRITE : 0),
                            kShared, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && opened.writable && GetLastError() == ERROR_ACCESS_DENIED) {
    opened.writable = false;
    file = CreateFileW(path_.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) Fail("打开", LastSystemError());
  const bool plainFile = GetFileType(file) == FILE_TYPE_DISK;
  LARGE_INTEGER size;
  if (!plainFile || !GetFileSizeEx(file, &size)) {
    const int error = LastSystemError();
    CloseHandle(file);
    if (!plainFile) Fail("打开", FileFault::kNotAPlainFile);
    Fail("打开", error);
  }
  opened.handle = reinterpret_cast<NativeHandle>(file);
  opened.size = size.QuadPart;
  return opened;
}

void SaveFile::ReadNative(std::int64_t offset, std::span<std::uint8_t> bytes) const {
  OVERLAPPED at = At(offset);
  DWORD done = 0;
  if (!ReadFile(Native(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &done, &at)) {
    const int error = LastSystemError();
    if (error == ERROR_HANDLE_EOF) Fail("读取", FileFault::kShortTransfer);
    Fail("读取", error);
  }
  if (done != bytes.size()) Fail("读取", FileFault::kShortTransfer);
}

void SaveFile::WriteNative(std::int64_t offset, std::span<const std::uint8_t> bytes) const {
  // The game may have cut the file since it was opened; a write must never extend it.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Native(handle_), &size)) Fail("写入", LastSystemError());
  if (size.QuadPart < layout::kMinimumFileSize ||
      offset + static_cast<std::int64_t>(bytes.size()) > size.QuadPart) {
    Fail("写入", FileFault::kOutsideFile);
  }
  OVERLAPPED at = At(offset);
  DWORD done = 0;
  if (!WriteFile(Native(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &done, &at)) {
    Fail("写入", LastSystemError());
  }
  if (done != bytes.size()) Fail("写入", FileFault::kShortTransfer);
}

void SaveFile::CloseNative(NativeHandle handle) { CloseHandle(Native(handle)); }

bool SaveFile::TryLockNative() const {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(Native(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &at) != 0;
}

void SaveFile::UnlockNative() const {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  UnlockFileEx(Native(handle_), 0, 1, 0, &at);
}

SaveFile::NativeHandle SaveFile::OpenForWritingNative() const {
  // As Open does: the read-only attribute is honoured, and the same sharing allowed.
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return kClosed;
  }
  HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, kShared, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? kClosed : reinterpret_cast<NativeHandle>(file);
}

std::optional<FileIdentity> SaveFile::IdentityOfNative(NativeHandle handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(Native(handle), &info)) return {};
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> SaveFile::IdentityAt(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  const auto identity = IdentityOfNative(reinterpret_cast<NativeHandle>(file));
  CloseHandle(file);
  return identity;
}

std::int64_t SaveFile::CurrentSize() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Native(handle_), &size)) Fail("写入", LastSystemError());
  return size.QuadPart;
}

// NTFS and FAT allocate a file's whole length when it is written, so an existing save's bytes
// always have their place on the disk.
void SaveFile::ReserveSpace(std::span<const layout::Region>) {}

void SaveFile::Flush() {
  if (!FlushFileBuffers(Native(handle_))) Fail("写入", LastSystemError());
}

}  // namespace osv
