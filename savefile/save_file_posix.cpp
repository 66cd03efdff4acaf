// The save's handle on POSIX: a file descriptor, flock for the writers' lock, fdatasync.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "savefile/posix_io.h"
#include "savefile/save_file.h"
#include "savefile/system_error.h"

namespace osv {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// No write bit is the player's "do not change this save", which root would otherwise pass.
bool HasWriteBit(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Non-blocking, so that a FIFO named like a save fails at once instead of waiting for a writer;
// blocking again once it is known to be a plain file.
void Blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace

int SaveFile::LastSystemError() { return errno; }

SaveFile::Opened SaveFile::OpenNative(bool forWriting) const {
  // Never O_CREAT: a save that vanished must fail, not reappear empty.
  int fd = forWriting ? ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW) : -1;
  Opened opened{fd, fd >= 0, 0, false};
  if (!opened.writable &&
      (!forWriting || errno == EACCES || errno == EPERM || errno == EROFS || errno == ELOOP)) {
    opened.refusedAsLink = forWriting && errno == ELOOP;
    fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) Fail("打开", errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    Fail("打开", error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    Fail("打开", FileFault::kNotAPlainFile);
  }
  Blocking(fd);
  opened.handle = fd;
  opened.writable = opened.writable && HasWriteBit(status);
  opened.size = status.st_size;
  return opened;
}

void SaveFile::ReadNative(std::int64_t offset, std::span<std::uint8_t> bytes) const {
  const int error = posix::ReadAll(Fd(handle_), bytes, offset);
  if (error == posix::kShort) Fail("读取", FileFault::kShortTransfer);
  if (error != 0) Fail("读取", error);
}

void SaveFile::WriteNative(std::int64_t offset, std::span<const std::uint8_t> bytes) const {
  // The game may have cut the file since it was opened; a write must never extend it.
  struct stat status {};
  if (::fstat(Fd(handle_), &status) != 0) Fail("写入", errno);
  // Deleted or replaced since it was opened: the bytes would reach a file that no folder holds
  // any more, and the player's edit would be lost.
  if (status.st_nlink == 0) Fail("写入", FileFault::kGone);
  if (status.st_size < layout::kMinimumFileSize ||
      offset + static_cast<std::int64_t>(bytes.size()) > status.st_size) {
    Fail("写入", FileFault::kOutsideFile);
  }
  const int error = posix::WriteAll(Fd(handle_), bytes, offset);
  if (error == posix::kShort) Fail("写入", FileFault::kShortTransfer);
  if (error != 0) Fail("写入", error);
  // Cut between the check and the write: stop at once, so that no further write extends it.
  if (CurrentSize() != status.st_size) Fail("写入", FileFault::kSizeChanged);
}

void SaveFile::CloseNative(NativeHandle handle) { ::close(Fd(handle)); }

bool SaveFile::TryLockNative() const {
  while (::flock(Fd(handle_), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void SaveFile::UnlockNative() const { ::flock(Fd(handle_), LOCK_UN); }

SaveFile::NativeHandle SaveFile::OpenForWritingNative() const {
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return kClosed;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !HasWriteBit(status)) {
    ::close(fd);
    return kClosed;
  }
  Blocking(fd);
  return fd;
}

std::optional<FileIdentity> SaveFile::IdentityOfNative(NativeHandle handle) {
  struct stat status {};
  if (::fstat(Fd(handle), &status) != 0) return {};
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
    int error = posix::ReadAll(Fd(handle_), now, region.offset);
    if (error == 0) error = posix::WriteAll(Fd(handle_), now, region.offset);
    if (error == posix::kShort) Fail("写入", FileFault::kShortTransfer);
    if (error != 0) Fail("写入", error);
  }
  if (::fdatasync(Fd(handle_)) != 0) Fail("写入", errno);
}

void SaveFile::Flush() {
  if (const int error = posix::Retried(::fdatasync, Fd(handle_))) Fail("写入", error);
}

}  // namespace osv
