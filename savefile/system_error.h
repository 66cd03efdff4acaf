// The user's words for what went wrong with a file: the system's error codes (errno on POSIX,
// GetLastError on Windows), the standard library's, and the save handle's own refusals.
#pragma once

#include <string>
#include <system_error>

namespace osv {

// What the save's handle refuses by itself, apart from any error of the system.
enum class FileFault {
  kNotAPlainFile,
  kShortTransfer,
  kReadOnly,
  kOutsideFile,
  kAnotherFileOpen,
  kGone,
  kAnotherWriter,
  kSizeChanged,
  kFolder,
};

std::string DescribeFileFault(FileFault fault);
// The user's words for an operating-system error code (errno on POSIX, GetLastError on Windows).
std::string DescribeSystemError(int error);
// The same for an error of the standard library, whose codes may be errno values on any platform.
std::string DescribeSystemError(const std::error_code& error);

}  // namespace osv
