/*
 * Turns a strace log into the list of system calls that succeeded, and builds the strace prefix
 * whose options give the log the shape the parser reads. Log lines are taken in order; a call
 * split over two lines is joined again by process id, then cut into name, arguments and result.
 * Arguments stay as printed until Unquoted or DescriptorPath decodes their hexadecimal, which
 * throws on text of another form.
 */
#include "syscall_log.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "testsupport/under_strace.h"

namespace osv::test {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::runtime_error(std::string("not a hex digit in the log: ") + c);
}

// "\x41\x42" (without the quotes) as bytes.
std::string Unhexed(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    // The length test keeps the two digit reads below inside the text, so a cut-off "\x4" throws.
    // For "\x41" the digits give 4 * 16 + 1 = 65, 'A'.
    if (text.substr(i, 2) != "\\x" || i + 4 > text.size()) {
      throw std::runtime_error("not strace -xx text: " + std::string(text));
    }
    bytes.push_back(static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
    i += 4;
  }
  return bytes;
}

// The arguments between the call's parentheses, split at top-level commas.
std::vector<std::string> SplitArgs(std::string_view text) {
  std::vector<std::string> args;
  int depth = 0;
  bool quoted = false;
  std::string current;
  for (const char c : text) {
    // Under -xx a quote inside a string is printed as \x22, so a plain toggle is enough and no
    // escapes need handling.
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      // Counting brackets keeps a struct or an array as one argument: `4<\x2f>, {a=1, b=2}, 0`
      // gives three.
      if (c == '<' || c == '[' || c == '{' || c == '(') ++depth;
      if (c == '>' || c == ']' || c == '}' || c == ')') --depth;
      if (c == ',' && depth == 0) {
        args.push_back(current);
        current.clear();
        continue;
      }
    }
    if (c == ' ' && current.empty()) continue;
    current.push_back(c);
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

// One whole call "name(args) = result" of process `pid` into `calls`, if it succeeded.
void AddCall(int pid, std::string_view text, std::vector<SystemCall>& calls) {
  const std::size_t open = text.find('(');
  const std::size_t equals = text.rfind(") = ");
  if (open == std::string_view::npos || equals == std::string_view::npos || equals < open) return;
  SystemCall call;
  call.pid = pid;
  call.name = std::string(text.substr(0, open));
  call.args = SplitArgs(text.substr(open + 1, equals - open - 1));
  const std::string_view result = text.substr(equals + 4);
  const auto [end, error] =
      std::from_chars(result.data(), result.data() + result.size(), call.result);
  // A result of "?" does not parse and a failed call returns -1; both are dropped, injected
  // failures included.
  if (error != std::errc() || call.result < 0) return;
  // A returned descriptor prints as `5<\x2f\x74>`: the number ends at '<', and the path "/t" is
  // stored beside it.
  if (end < result.data() + result.size() && *end == '<') {
    call.resultPath = DescriptorPath(result);
  }
  calls.push_back(std::move(call));
}

}  // namespace

std::string Unquoted(std::string_view arg) {
  if (arg.size() < 2 || arg.front() != '"')
    throw std::runtime_error("not a string: " + std::string(arg));
  const std::size_t close = arg.find('"', 1);
  return Unhexed(arg.substr(1, close - 1));
}

std::string DescriptorPath(std::string_view arg) {
  const std::size_t open = arg.find('<');
  if (open == std::string_view::npos) return {};
  const std::size_t close = arg.find('>', open);
  const std::string_view inside = arg.substr(open + 1, close - open - 1);
  // A socket or pipe shows as "socket:[…]" or "pipe:[…]", not in hexadecimal.
  if (!inside.starts_with("\\x")) return {};
  return Unhexed(inside);
}

std::vector<SystemCall> ParseSystemCalls(std::string_view log) {
  std::vector<SystemCall> calls;
  // First halves of split calls. One slot per id is enough, since a traced thread is inside one
  // call at a time.
  std::map<int, std::string> unfinished;
  while (!log.empty()) {
    const std::size_t newline = log.find('\n');
    std::string_view line = log.substr(0, newline);
    log.remove_prefix(newline == std::string_view::npos ? log.size() : newline + 1);
    int pid = 0;
    const auto [afterPid, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
    if (error != std::errc()) continue;
    line.remove_prefix(static_cast<std::size_t>(afterPid - line.data()));
    while (line.starts_with(' ')) line.remove_prefix(1);
    if (line.starts_with("+++") || line.starts_with("---")) continue;
    constexpr std::string_view kUnfinished = " <unfinished ...>";
    if (line.ends_with(kUnfinished)) {
      unfinished[pid] = std::string(line.substr(0, line.size() - kUnfinished.size()));
      continue;
    }
    if (line.starts_with("<... ")) {
      const std::size_t resumed = line.find(" resumed>");
      if (resumed == std::string_view::npos || !unfinished.contains(pid)) continue;
      // 9 is the length of " resumed>". `fsync(4<\x2f\x74>` and `) = 0` join into text AddCall can
      // read.
      const std::string whole = unfinished[pid] + std::string(line.substr(resumed + 9));
      unfinished.erase(pid);
      AddCall(pid, whole, calls);
      continue;
    }
    AddCall(pid, line, calls);
  }
  return calls;
}

std::string WhyNoRecording() {
  if (std::system("strace -V >/dev/null 2>&1") != 0) return "strace is not installed";
  if (std::system("strace -f -o /dev/null true >/dev/null 2>&1") != 0) {
    return "strace cannot trace a program here (no ptrace)";
  }
  return "";
}

// `log` goes between single quotes, so it must not hold one; `extra` goes in bare, so that the
// shell splits it into options. The result ends in a space even when `extra` is empty, so a
// command can follow directly. -s raises strace's default limit of 32 bytes per printed string.
std::string RecordingPrefix(const std::string& log, const std::string& extra) {
  // Every call that can change what a file or a folder holds, or make it last; calls that do
  // but are not modelled (writev, copy_file_range, …) make the model refuse the log.
  return UnderStrace("-f -y -xx -s 1048576 -o '") + log +
         "' -e trace=openat,open,creat,mkdir,mkdirat,write,pwrite64,writev,pwritev,pwritev2,"
         "copy_file_range,sendfile,fsync,fdatasync,sync,syncfs,msync,rename,renameat,renameat2,"
         "link,linkat,unlink,unlinkat,rmdir,truncate,ftruncate,fallocate,symlink,symlinkat " +
         extra;
}

}  // namespace osv::test
