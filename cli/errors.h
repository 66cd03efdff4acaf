// The two kinds of failure osvtool reports, each with its own exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace osv::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitFileError = 2;

// A value, option or document the user gave that cannot be used, or a write refused for safety.
class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// A file that cannot be opened, read or written, or that is not a save.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace osv::cli
