// Whole transfers on POSIX file descriptors, resumed where a signal cut a call short.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

#include <sys/types.h>
#include <unistd.h>

namespace osv::posix {

// Not an errno value: the file ended first, or the system took nothing.
inline constexpr int kShort = -1;

// Reads all of `bytes` from `offset` on: 0, the errno of a failure, or kShort where the file ends
// first.
inline int ReadAll(int fd, std::span<std::uint8_t> bytes, std::int64_t offset) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return kShort;
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

// Writes all of `bytes` at `offset`: 0, the errno of a failure, or kShort where the system takes
// nothing.
inline int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return kShort;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// `call(fd)` (fsync, fdatasync) until no signal cuts it short: 0 or its errno.
inline int Retried(int (*call)(int), int fd) {
  int result;
  do {
    result = call(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace osv::posix
