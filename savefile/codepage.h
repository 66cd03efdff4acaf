// Conversion between the program's UTF-8 text and code page 936 bytes, the encoding of every
// text the save file holds. Every build (Linux, Windows, WebAssembly) converts through the same
// tables, generated when building from glibc's iconv "CP936" (savefile/cp936_table.h), so all
// give the same bytes for the same text, and both directions are lossless for any byte string:
//  - a character that code page 936 lacks encodes as "?", and so does every private-use character
//    (the tables map none; Windows' own conversion would map some to the user-defined areas);
//  - a byte that does not decode (an invalid byte, a lone lead byte, a pair in a user-defined
//    area) decodes as the private-use character U+F700 + byte, which encodes back to that byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace osv {

// UTF-8 text to code page 936 bytes.
std::string EncodeCp936(std::string_view utf8);

// Code page 936 bytes to UTF-8 text.
std::string DecodeCp936(std::string_view bytes);

}  // namespace osv
