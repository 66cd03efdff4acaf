// osvtool's entry point: hands the command line, as UTF-8 words, to RunOsvtool.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

#ifdef _WIN32
// windows.h first, in a block of its own: shellapi.h needs what it defines.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  return text;
}

std::wstring Wide(const std::string& utf8) {
  const auto length = static_cast<int>(utf8.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), size);
  return text;
}

// The narrow argv holds the ANSI code page; Chinese names and paths need the wide command line.
std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return words;
}

// A console gets wide characters, which it shows whatever its code page. Output that goes to a
// file or a pipe is the UTF-8 text as it is, with "\n" line ends: the same bytes as elsewhere.
void Emit(DWORD stream, const std::string& utf8) {
  const HANDLE handle = GetStdHandle(stream);
  if (utf8.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD done = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(utf8);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    return;
  }
  for (std::size_t at = 0; at < utf8.size(); at += done) {
    if (!WriteFile(handle, utf8.data() + at, static_cast<DWORD>(utf8.size() - at), &done,
                   nullptr) ||
        done == 0) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words = Arguments(argc, argv);
  osv::cli::StringOut out;
  osv::cli::StringOut err;
  osv::SaveRun run;
  // An edits document on standard input arrives as its bytes, without line-end translation.
  _setmode(_fileno(stdin), _O_BINARY);
  osv::cli::FileIn in(stdin);
  const int status = osv::cli::RunOsvtool(words, in, out, err, run);
  Emit(STD_OUTPUT_HANDLE, out.str());
  Emit(STD_ERROR_HANDLE, err.str());
  return status;
}

#else

#include <unistd.h>

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  // Our own buffer stands in for stdio's: a document of many saves leaves in few large writes.
  // An error is written at once, after what was printed before it.
  osv::cli::FileOut out(STDOUT_FILENO, 16 * 1024);
  osv::cli::FileOut err(STDERR_FILENO, 0, &out);
  osv::cli::FileIn in(stdin);
  osv::SaveRun run;
  return osv::cli::RunOsvtool(words, in, out, err, run);
}

#endif
