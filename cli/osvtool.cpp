// osvtool's entry point: hands the command line, as UTF-8 words, to RunOsvtool.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  return text;
}

// The narrow argv holds the ANSI code page; Chinese names and paths need the wide command line.
std::vector<std::string> Arguments(int, char**) {
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return words;
}

}  // namespace
#else
namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> words = Arguments(argc, argv);
  osv::SaveRun run;
  return osv::cli::RunOsvtool(words, std::cin, std::cout, std::cerr, run);
}
