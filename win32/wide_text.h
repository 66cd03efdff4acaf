// The program's texts are UTF-8; the W functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace osv {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace osv
