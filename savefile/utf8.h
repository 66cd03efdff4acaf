// The program's text is UTF-8. These helpers read it character by character; a malformed
// sequence counts as one character of one byte, so that no byte is ever lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace osv {

// Appends the UTF-8 form of code point `cp`.
void AppendUtf8(std::string& out, char32_t cp);
// Length of the UTF-8 sequence that starts at text[pos]; 1 for a malformed one (an overlong
// form, a surrogate or a value beyond U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);
// The code point of one whole sequence as Utf8SequenceLength measures it.
char32_t DecodeUtf8Sequence(std::string_view sequence);

// Number of characters (code points) in UTF-8 text; every length rule counts these.
std::size_t CharacterCount(std::string_view utf8);

// The text with the full-width forms U+FF01..U+FF5E and the ideographic space U+3000 replaced by
// their ASCII counterparts: a Chinese input method in full-width mode types "１２" for 12.
std::string FoldFullWidth(std::string_view utf8);

// The first `count` characters of UTF-8 text.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count);

}  // namespace osv
