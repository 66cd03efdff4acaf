// How the tests run a program of ours under strace.
#pragma once

#include <string>

namespace osv::test {

// A shell command prefix that runs the program behind it under strace with `options`.
// LeakSanitizer cannot stop the threads of a process that is already traced and aborts at its
// exit, so the traced program alone runs without leak checks; every other option is kept.
inline std::string UnderStrace(const std::string& options) {
  return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace " + options;
}

}  // namespace osv::test
