// UTF-8 text as a path, and a whole path as UTF-8 text (for messages too). On Windows a path built
// from a plain std::string would be read in the ANSI code page, which holds neither every Chinese
// name nor every other script.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace osv {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

// The file-name part of a path, as UTF-8 text for messages.
std::string FileDisplayName(const std::filesystem::path& path);

// A C stream on `path` (mode as fopen's, "rb" or "wb"), closed with its owner; empty when it cannot
// be opened. Through stdio, not the C++ streams, which would add their weight to every program
// and to the page's module.
using OwnedFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
OwnedFile OpenFile(const std::filesystem::path& path, const char* mode);

}  // namespace osv
