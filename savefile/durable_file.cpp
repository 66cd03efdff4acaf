#include "savefile/durable_file.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "savefile/posix_io.h"

#include <cerrno>
#endif

namespace osv {

#ifdef _WIN32

int WriteDurably(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::span<const std::uint8_t> bytes) {
  DeleteFileW(temporary.c_str());
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  DWORD done = 0;
  const bool written =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
      done == bytes.size() && FlushFileBuffers(file);
  int error = written ? 0 : static_cast<int>(GetLastError());
  CloseHandle(file);
  if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = static_cast<int>(GetLastError());
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) error = EEXIST;
  }
  if (error != 0) DeleteFileW(temporary.c_str());
  return error;
}

int RemoveDurably(const std::filesystem::path& path) {
  return DeleteFileW(path.c_str()) ? 0 : static_cast<int>(GetLastError());
}

int MakeFolderDurably(const std::filesystem::path& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  const int error = static_cast<int>(GetLastError());
  return error == ERROR_ALREADY_EXISTS ? EEXIST : error;
}

int MoveDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  const int error = static_cast<int>(GetLastError());
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : error;
}

Entry EntryAt(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Entry::kMissing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Entry::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Entry::kPlainFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return Entry::kOther;
  return Entry::kPlainFile;
}

PlainFileRead ReadPlainFile(const std::filesystem::path& path, std::uint64_t limit) {
  using Status = PlainFileRead::Status;
  PlainFileRead read;
  // The link itself is opened, not what it names; a folder needs backup semantics to open.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    read.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status::kMissing
                                                                                 : Status::kError;
    read.error = static_cast<int>(error);
    return read;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (!GetFileInformationByHandle(file, &info) || !GetFileSizeEx(file, &size)) {
    read.status = Status::kError;
    read.error = static_cast<int>(GetLastError());
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    read.status = Status::kLink;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    read.status = Status::kFolder;
  } else if (GetFileType(file) != FILE_TYPE_DISK) {
    read.status = Status::kNotPlain;
  } else if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
    read.status = Status::kTooLarge;
    read.size = static_cast<std::uint64_t>(size.QuadPart);
  } else {
    read.size = static_cast<std::uint64_t>(size.QuadPart);
    read.bytes.resize(static_cast<std::size_t>(read.size));
    DWORD done = 0;
    const bool whole =
        read.bytes.empty() ||
        (ReadFile(file, read.bytes.data(), static_cast<DWORD>(read.bytes.size()), &done, nullptr) &&
         done == read.bytes.size());
    read.status = whole ? Status::kRead : Status::kError;
    if (!whole) read.error = static_cast<int>(GetLastError());
  }
  CloseHandle(file);
  return read;
}

#else

namespace {

// A rename or removal lasts once the folder that lists it is flushed.
int FlushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = posix::Retried(::fsync, fd);
  ::close(fd);
  return error;
}

// Renames where nothing stands under `to` yet, else EEXIST.
int RenameInto(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
#ifdef __EMSCRIPTEN__
  // The page's file system knows no hard links, and nothing but the page writes in it.
  if (::access(to.c_str(), F_OK) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
  // A hard link fails on an existing name as well; the temporary name goes afterwards.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
#endif
}

}  // namespace

int WriteDurably(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::span<const std::uint8_t> bytes) {
  // Never through a link or into a file another program holds open under that name.
  ::unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = posix::WriteAll(fd, bytes, 0);
  if (error == posix::kShort) error = EIO;
  if (error == 0) error = posix::Retried(::fsync, fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = RenameInto(temporary, target);
  if (error == 0) error = FlushFolder(target.parent_path());
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  return 0;
}

int RemoveDurably(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return errno;
  return FlushFolder(path.parent_path());
}

int MakeFolderDurably(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0755) != 0) return errno;
  return FlushFolder(path.parent_path());
}

int MoveDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = RenameInto(from, to)) return error;
  return FlushFolder(to.parent_path());
}

Entry EntryAt(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return Entry::kMissing;
  if (S_ISLNK(status.st_mode)) return Entry::kLink;
  if (S_ISDIR(status.st_mode)) return Entry::kPlainFolder;
  if (S_ISREG(status.st_mode)) return Entry::kPlainFile;
  return Entry::kOther;
}

PlainFileRead ReadPlainFile(const std::filesystem::path& path, std::uint64_t limit) {
  using Status = PlainFileRead::Status;
  PlainFileRead read;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    read.status = errno == ENOENT  ? Status::kMissing
                  : errno == ELOOP ? Status::kLink
                                   : Status::kError;
    read.error = errno;
    return read;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    read.status = Status::kError;
    read.error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    read.status = Status::kFolder;
  } else if (!S_ISREG(status.st_mode)) {
    read.status = Status::kNotPlain;
  } else if (static_cast<std::uint64_t>(status.st_size) > limit) {
    read.status = Status::kTooLarge;
    read.size = static_cast<std::uint64_t>(status.st_size);
  } else {
    read.size = static_cast<std::uint64_t>(status.st_size);
    read.bytes.resize(static_cast<std::size_t>(read.size));
    read.error = posix::ReadAll(fd, read.bytes, 0);
    if (read.error == posix::kShort) read.error = EIO;
    read.status = read.error == 0 ? Status::kRead : Status::kError;
  }
  ::close(fd);
  return read;
}

#endif

}  // namespace osv
