// UTF-8 text as a path, and a whole path as UTF-8 text (for messages too). On Windows a path built
// from a plain std::string would be read in the ANSI code page, which holds neither every Chinese
// name nor every other script.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace osv {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

// The file-name part of a path, as UTF-8 text for messages.
std::string FileDisplayName(const std::filesystem::path& path);

}  // namespace osv
