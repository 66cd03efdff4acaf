// The system's own code page 936 converter, one character at a time: glibc's iconv "CP936" on
// POSIX, the Win32 conversion on Windows. Only the tests use it, to hold the core's tables to it.
#pragma once

#include <string>
#include <string_view>

namespace osv::test {

// What names the converter in messages.
extern const char* const kSystemCp936;

// The bytes of `cp`, or "" when the converter has none (or only a look-alike) for it.
std::string SystemEncodeCp936(char32_t cp);

// The one character `bytes` decode to, or 0 when they are not exactly one character.
char32_t SystemDecodeCp936(std::string_view bytes);

}  // namespace osv::test
