// The system calls of a program as strace records them (-f -y -xx: every string and every path
// in hexadecimal, each descriptor with the path it stands for), for the power-cut tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace osv::test {

struct SystemCall {
  int pid = 0;
  std::string name;
  std::vector<std::string> args;  // as printed, e.g. "4<\x2f\x74>", "O_RDWR|O_CREAT", "\x41"
  std::int64_t result = 0;
  std::string resultPath;  // the path of a returned descriptor, else ""
};

// Every finished call of the log that succeeded; a call split by another process's call
// (`<unfinished ...>`, `<... resumed>`) counts where it returned.
std::vector<SystemCall> ParseSystemCalls(std::string_view log);

// The bytes of a quoted argument ("\x41\x42" gives "AB").
std::string Unquoted(std::string_view arg);
// The path a descriptor argument stands for ("4<\x2f\x74>" gives "/t"), or "" when it has none.
std::string DescriptorPath(std::string_view arg);

// Why strace cannot record a program here (not installed, or no tracing allowed), or "".
std::string WhyNoRecording();

// The strace prefix that records a command's file system calls into `log`; `extra` adds options
// (fault injection).
std::string RecordingPrefix(const std::string& log, const std::string& extra = "");

}  // namespace osv::test
