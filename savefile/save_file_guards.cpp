// The platform side of the write guards: the writers' lock, file identity, disk space, flushing.
#include <thread>

#include "savefile/save_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "savefile/posix_io.h"

#include <cerrno>
#endif

namespace osv {
namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(20);

// Tries `attempt` until it succeeds or `wait` has passed.
template <typename Attempt>
bool TryFor(std::chrono::milliseconds wait, Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
  return true;
}

}  // namespace

#ifdef _WIN32

namespace {

// Locks on Windows are mandatory, so the writers' lock takes a byte far beyond any save's end,
// where it hinders no reader.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return {};
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

bool SaveFile::Lock(std::chrono::milliseconds wait) {
  if (locked_) return true;
  return locked_ = TryFor(wait, [&] {
           OVERLAPPED at{};
           at.OffsetHigh = kLockOffsetHigh;
           return LockFileEx(Native(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                             0, 1, 0, &at) != 0;
         });
}

void SaveFile::Unlock() {
  if (!IsOpen() || !locked_) return;
  locked_ = false;
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  UnlockFileEx(Native(handle_), 0, 1, 0, &at);
}

bool SaveFile::ReopenForWriting() {
  if (writable_) return true;
  // As Open does: the read-only attribute is honoured, and the same sharing allowed.
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return false;
  }
  HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const auto identity = IdentityOfHandle(file);
  if (!identity || !(*identity == Identity())) {
    CloseHandle(file);
    return false;
  }
  const bool wasLocked = locked_;
  CloseHandle(Native(handle_));  // and its lock with it
  handle_ = reinterpret_cast<std::intptr_t>(file);
  writable_ = true;
  locked_ = false;
  if (wasLocked) Lock(std::chrono::milliseconds(0));
  return true;
}

FileIdentity SaveFile::Identity() const {
  const auto identity = IdentityOfHandle(Native(handle_));
  if (!identity) Fail("写入", static_cast<int>(GetLastError()));
  return *identity;
}

std::optional<FileIdentity> SaveFile::IdentityAt(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  const auto identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
}

std::int64_t SaveFile::CurrentSize() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Native(handle_), &size)) Fail("写入", static_cast<int>(GetLastError()));
  return size.QuadPart;
}

// NTFS and FAT allocate a file's whole length when it is written, so an existing save's bytes
// always have their place on the disk.
void SaveFile::ReserveSpace(std::span<const layout::Region>) {}

void SaveFile::Flush() {
  if (!FlushFileBuffers(Native(handle_))) Fail("写入", static_cast<int>(GetLastError()));
}

#else

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

bool SaveFile::Lock(std::chrono::milliseconds wait) {
  if (locked_) return true;
  return locked_ = TryFor(wait, [&] {
           while (::flock(Fd(handle_), LOCK_EX | LOCK_NB) != 0) {
             if (errno != EINTR) return false;
           }
           return true;
         });
}

void SaveFile::Unlock() {
  if (!IsOpen() || !locked_) return;
  locked_ = false;
  ::flock(Fd(handle_), LOCK_UN);
}

bool SaveFile::ReopenForWriting() {
  if (writable_) return true;
  if (!linkTarget_.empty()) return false;
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !(IdentityOf(status) == Identity()) ||
      (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const bool wasLocked = locked_;
  ::close(Fd(handle_));  // and its lock with it
  handle_ = fd;
  writable_ = true;
  locked_ = false;
  if (wasLocked) Lock(std::chrono::milliseconds(0));
  return true;
}

FileIdentity SaveFile::Identity() const {
  struct stat status {};
  if (::fstat(Fd(handle_), &status) != 0) Fail("写入", errno);
  return IdentityOf(status);
}

std::optional<FileIdentity> SaveFile::IdentityAt(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return IdentityOf(status);
}

std::int64_t SaveFile::CurrentSize() const {
  struct stat status {};
  if (::fstat(Fd(handle_), &status) != 0) Fail("写入", errno);
  return status.st_size;
}

void SaveFile::ReserveSpace(std::span<const layout::Region> regions) {
  if (regions.empty()) return;
  std::int64_t first = regions.front().offset;
  std::int64_t end = regions.front().end();
  for (const layout::Region& region : regions) {
    first = std::min(first, region.offset);
    end = std::max(end, region.end());
  }
#ifdef __linux__
  int result;
  do {
    result = ::fallocate(Fd(handle_), FALLOC_FL_KEEP_SIZE, first, end - first);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  if (errno != EOPNOTSUPP && errno != ENOSYS) Fail("写入", errno);
#endif
  // Without fallocate (ext2, some network file systems): a file whose blocks cover its length
  // has no holes, and an in-place write then needs no new space.
  struct stat status {};
  if (::fstat(Fd(handle_), &status) != 0) Fail("写入", errno);
  if (status.st_blocks * 512 >= status.st_size) return;
  // A sparse save: each region is written over with the bytes it holds now, which takes its
  // blocks (or fails for want of them) without changing a byte.
  for (const layout::Region& region : regions) {
    std::vector<std::uint8_t> now(static_cast<std::size_t>(region.length));
    int error = posix::ReadAll(Fd(handle_), now, region.offset, own_error::kShortTransfer);
    if (error == 0) error = posix::WriteAll(Fd(handle_), now, region.offset, own_error::kShortTransfer);
    if (error != 0) Fail("写入", error);
  }
  if (::fdatasync(Fd(handle_)) != 0) Fail("写入", errno);
}

void SaveFile::Flush() {
  if (const int error = posix::Retried(::fdatasync, Fd(handle_))) Fail("写入", error);
}

#endif

}  // namespace osv
