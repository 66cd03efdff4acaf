// Paths beyond MAX_PATH characters: the save folder may lie deep in a player's folders.
#pragma once

#include <filesystem>

namespace osv {

// The path the system's file functions take also beyond MAX_PATH characters: a long path made
// absolute, in its \\?\ form, which no function shortens or parses again; a short one absolute.
std::filesystem::path Unlimited(const std::filesystem::path& path);

}  // namespace osv
