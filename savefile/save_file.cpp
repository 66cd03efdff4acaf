#include "savefile/save_file.h"

#include <utility>

#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/layout.h"
#include "savefile/safety.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "savefile/posix_io.h"
#endif

#include <string>

namespace osv {
namespace {

using namespace own_error;

// What `path` names where it is a symbolic link, else empty.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  if (EntryAt(path) != Entry::kLink) return {};
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink(path, error);
  return error || target.empty() ? path : target;
}

#ifdef _WIN32
int LastError() { return static_cast<int>(GetLastError()); }
#else
int LastError() { return errno; }
#endif

// The user's words for an errno value, or "" for one without. POSIX calls report these; so does
// the C runtime (std::filesystem among it) on Windows, where the system's own codes differ.
// Some values are POSIX only.
std::string ErrnoText(int error) {
  switch (error) {
    case ENOENT: return "文件不存在";
    case ENOTDIR: return "路径中有一项不是文件夹";
    case EACCES:
    case EPERM: return "没有访问权限";
    case EISDIR: return "这是一个文件夹";
    case EROFS: return "文件所在的磁盘是只读的";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "磁盘空间不足";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EAGAIN: return "文件正被其他程序使用";
    case EIO: return "磁盘读写错误";
    case ENAMETOOLONG: return "文件路径太长";
    case EEXIST: return "文件已经存在";
#ifdef ELOOP
    case ELOOP: return "路径中的符号链接太多或形成了循环";
#endif
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EFBIG: return "文件太大";
    case EINVAL: return "参数无效";
    case ENXIO:
    case ENODEV: return "设备不存在";
    case EINTR: return "操作被中断";
    case ENOMEM: return "内存不足";
    case EBADF: return "文件句柄无效";
    case EFAULT: return "地址无效";
    case ENOLCK: return "无法锁定文件";
    case EDEADLK: return "锁定文件会造成死锁";
#ifdef EOVERFLOW
    case EOVERFLOW: return "文件太大, 无法处理";
#endif
    case ESPIPE: return "文件不能按位置读写";
    case EXDEV: return "不能跨磁盘移动文件";
    case EMLINK: return "链接太多";
    case ENOTEMPTY: return "文件夹不是空的";
#ifdef ESTALE
    case ESTALE: return "网络上的文件已失效";
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT: return "操作超时";
#endif
    case ENOSYS:
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOSYS
    case EOPNOTSUPP:
#endif
      return "文件系统不支持这个操作";
#ifdef ENOTCONN
    case ENOTCONN:
#endif
#ifdef ECONNRESET
    case ECONNRESET:
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
      return "网络上的文件无法访问";
#ifdef ECANCELED
    case ECANCELED: return "操作被取消";
#endif
    default: return {};
  }
}

std::string UnknownError(int error) { return "未知的系统错误 (编号 " + std::to_string(error) + ")"; }

}  // namespace

std::string DescribeSystemError(int error) {
  switch (error) {
    case kNotAPlainFile: return "这不是一个普通文件";
    case kShortTransfer: return "文件比存档应有的长度短";
    case kReadOnly: return "文件是只读的";
    case kOutsideFile: return "文件在打开后被截短了";
    case kAnotherFileOpen: return "另一个存档文件仍在使用中";
    case kGone: return "文件在打开后被删除或替换了";
    case kAnotherWriter: return "另一个程序正在保存这个存档, 等待之后仍未结束; 请稍后再试";
    case kSizeChanged: return "文件在打开后被其他程序改变了长度";
    case kFolder: return ErrnoText(EISDIR);
#ifdef _WIN32
    // The same words as the errno values of the same causes.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ErrnoText(ENOENT);
    case ERROR_ACCESS_DENIED: return ErrnoText(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ErrnoText(EBUSY);
    case ERROR_WRITE_PROTECT: return ErrnoText(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrnoText(ENOSPC);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return ErrnoText(EEXIST);
    case ERROR_FILENAME_EXCED_RANGE: return ErrnoText(ENAMETOOLONG);
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return ErrnoText(EIO);
    case ERROR_TOO_MANY_OPEN_FILES: return ErrnoText(EMFILE);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ErrnoText(ENOMEM);
    case ERROR_INVALID_HANDLE: return ErrnoText(EBADF);
    case ERROR_NOT_SUPPORTED: return ErrnoText(ENOSYS);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "文件名无效";
    case ERROR_NOT_READY: return "设备未就绪";
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NETPATH: return "网络上的文件无法访问";
#endif
    default: break;
  }
#ifndef _WIN32
  if (std::string text = ErrnoText(error); !text.empty()) return text;
#endif
  return UnknownError(error);
}

std::string DescribeSystemError(const std::error_code& error) {
  if (error.category() != std::generic_category()) return DescribeSystemError(error.value());
  const std::string text = ErrnoText(error.value());
  return text.empty() ? UnknownError(error.value()) : text;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string FileDisplayName(const std::filesystem::path& path) { return PathText(path.filename()); }

SaveFile::~SaveFile() { Close(); }

std::string SaveFile::DisplayName() const {
  return shownAs_.empty() ? FileDisplayName(path_) : shownAs_;
}

void SaveFile::Fail(const char* action, int error) const {
  throw Failure(Failure::kFileError, std::string(action) + "存档文件\"" + DisplayName() +
                                         "\"失败: " + DescribeSystemError(error));
}

#ifdef _WIN32

// The game may keep the save open, read it and write it while the editor holds it. Deleting or
// replacing it is not shared: a file deleted while open goes when the editor closes it, and the
// bytes written to it meanwhile would be lost (Linux checks for that at each write instead).
constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

void SaveFile::Open(const std::filesystem::path& path, std::string shownAs, Access access) {
  Close();
  path_ = path;
  shownAs_ = std::move(shownAs);
  locked_ = false;
  if (slot_.taken()) Fail("打开", kAnotherFileOpen);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail("打开", LastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail("打开", kFolder);
  linkTarget_ = LinkTarget(path);
  // The read-only attribute is the player's "do not change this save"; it is honoured even where
  // the file system would let the write through.
  writable_ = !(attributes & FILE_ATTRIBUTE_READONLY) && linkTarget_.empty() &&
              access == SaveFile::Access::ReadWrite;
  // OPEN_EXISTING: a save that vanished must fail, not reappear empty.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | (writable_ ? GENERIC_WRITE : 0), kShared,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && writable_ && GetLastError() == ERROR_ACCESS_DENIED) {
    writable_ = false;
    file = CreateFileW(path.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) Fail("打开", LastError());
  const bool plainFile = GetFileType(file) == FILE_TYPE_DISK;
  LARGE_INTEGER size;
  if (!plainFile || !GetFileSizeEx(file, &size)) {
    const int error = plainFile ? LastError() : kNotAPlainFile;
    CloseHandle(file);
    Fail("打开", error);
  }
  handle_ = reinterpret_cast<NativeHandle>(file);
  size_ = size.QuadPart;
  position_ = 0;
  slot_.holder_ = this;
  RefuseShortFile();
}

std::vector<std::uint8_t> SaveFile::ReadAt(std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(count), &done,
                &at)) {
    const int error = LastError();
    Fail("读取", error == ERROR_HANDLE_EOF ? kShortTransfer : error);
  }
  if (done != count) Fail("读取", kShortTransfer);
  position_ = offset + static_cast<std::int64_t>(count);
  if (seen_ != nullptr) seen_->Note(offset, bytes);
  return bytes;
}

void SaveFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writable_) Fail("写入", kReadOnly);
  // The game may have cut the file since it was opened; a write must never extend it.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size)) Fail("写入", LastError());
  if (size.QuadPart < layout::kMinimumFileSize ||
      offset + static_cast<std::int64_t>(bytes.size()) > size.QuadPart) {
    Fail("写入", kOutsideFile);
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()),
                 &done, &at)) {
    Fail("写入", LastError());
  }
  if (done != bytes.size()) Fail("写入", kShortTransfer);
  if (seen_ != nullptr) seen_->Note(offset, bytes);
}

void SaveFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
  if (slot_.holder_ == this) slot_.holder_ = nullptr;
}

#else

void SaveFile::Open(const std::filesystem::path& path, std::string shownAs, Access access) {
  Close();
  path_ = path;
  shownAs_ = std::move(shownAs);
  locked_ = false;
  if (slot_.taken()) Fail("打开", kAnotherFileOpen);
  // Never O_CREAT: a save that vanished must fail, not reappear empty.
  // Non-blocking, so that a FIFO named like a save fails here instead of waiting for a writer.
  // A link is read through but never written through: the file it names may lie anywhere.
  linkTarget_ = LinkTarget(path);
  const bool forWriting = linkTarget_.empty() && access == SaveFile::Access::ReadWrite;
  int fd = forWriting ? ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW) : -1;
  writable_ = fd >= 0;
  if (!writable_ && (!forWriting || errno == EACCES || errno == EPERM || errno == EROFS ||
                     errno == ELOOP)) {
    if (forWriting && errno == ELOOP) linkTarget_ = LinkTarget(path);
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) Fail("打开", LastError());
  struct stat status {};
  const bool statFailed = ::fstat(fd, &status) != 0;
  if (statFailed || !S_ISREG(status.st_mode)) {
    const int error = statFailed ? LastError() : kNotAPlainFile;
    ::close(fd);
    Fail("打开", error);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // No write bit is the player's "do not change this save", which root would otherwise pass.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) writable_ = false;
  handle_ = fd;
  size_ = status.st_size;
  position_ = 0;
  slot_.holder_ = this;
  RefuseShortFile();
}

std::vector<std::uint8_t> SaveFile::ReadAt(std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  if (const int error = posix::ReadAll(static_cast<int>(handle_), bytes, offset, kShortTransfer)) {
    Fail("读取", error);
  }
  position_ = offset + static_cast<std::int64_t>(count);
  if (seen_ != nullptr) seen_->Note(offset, bytes);
  return bytes;
}

void SaveFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writable_) Fail("写入", kReadOnly);
  // The game may have cut the file since it was opened; a write must never extend it.
  struct stat status {};
  if (::fstat(static_cast<int>(handle_), &status) != 0) Fail("写入", LastError());
  // Deleted or replaced since it was opened: the bytes would reach a file that no folder holds
  // any more, and the player's edit would be lost.
  if (status.st_nlink == 0) Fail("写入", kGone);
  if (status.st_size < layout::kMinimumFileSize ||
      offset + static_cast<std::int64_t>(bytes.size()) > status.st_size) {
    Fail("写入", kOutsideFile);
  }
  if (const int error = posix::WriteAll(static_cast<int>(handle_), bytes, offset, kShortTransfer)) {
    Fail("写入", error);
  }
  // Cut between the check and the write: stop at once, so that no further write extends it.
  if (CurrentSize() != status.st_size) Fail("写入", kSizeChanged);
  if (seen_ != nullptr) seen_->Note(offset, bytes);
}

void SaveFile::Close() {
  if (!IsOpen()) return;
  ::close(static_cast<int>(handle_));
  handle_ = kClosed;
  if (slot_.holder_ == this) slot_.holder_ = nullptr;
}

#endif

void SaveFile::RefuseShortFile() {
  if (size_ >= layout::kMinimumFileSize) return;
  Close();
  throw Failure(Failure::kFileError,
                "存档文件\"" + DisplayName() + "\"只有 " +
                    std::to_string(size_) + " 字节, 不足 " +
                    std::to_string(layout::kMinimumFileSize) +
                    " 字节, 不是有效的存档");
}

std::vector<std::uint8_t> SaveFile::ReadNext(std::size_t count) { return ReadAt(position_, count); }

void OpenSaveSlot::CloseAll() {
  if (holder_ != nullptr) holder_->Close();
}

}  // namespace osv
