// Code page 936 cases that every build of the core (Linux, Windows, the web page) runs and that
// must give the same bytes for the same text everywhere. Plain data, so that any test runner can
// read it; the page's tests under Node read these lines as they stand (one case a line, strings
// with \x, \0 and \n escapes only, never split), so keep that form.
#pragma once

#include <string_view>

namespace osv::test {

enum class Cp936Way {
  kBoth,        // the text encodes to the bytes and the bytes decode to the text
  kEncodeOnly,  // the text encodes to the bytes; the bytes decode to something else
};

struct Cp936Case {
  const char* what;
  std::string_view text;   // UTF-8
  std::string_view bytes;  // code page 936
  Cp936Way way;
};

using namespace std::string_view_literals;

// "\xEF\x9E\x80" + n is U+F780 + n, the character that carries undecodable byte 0x80 + n.
// One case a line, as the page's tests read them.
// clang-format off
inline constexpr Cp936Case kCp936Cases[] = {
    {"empty", "", "", Cp936Way::kBoth},
    {"ASCII, NUL and DEL", "A z~\0\x7F"sv, "A z~\0\x7F"sv, Cp936Way::kBoth},
    {"euro sign is byte 0x80", "€", "\x80", Cp936Way::kBoth},
    {"byte 0xFF is carried", "\xEF\x9F\xBF", "\xFF", Cp936Way::kBoth},
    {"lone lead byte at the end", "A\xEF\x9E\x81", "A\x81", Cp936Way::kBoth},
    {"lead byte before a byte that cannot trail", "\xEF\x9F\x95\n", "\xD5\n", Cp936Way::kBoth},
    {"user-defined area AAA1", "\xEF\x9E\xAA\xEF\x9E\xA1", "\xAA\xA1", Cp936Way::kBoth},
    {"user-defined area F8A1", "\xEF\x9F\xB8\xEF\x9E\xA1", "\xF8\xA1", Cp936Way::kBoth},
    {"user-defined area A140", "\xEF\x9E\xA1@", "\xA1\x40", Cp936Way::kBoth},
    {"unassigned cell FE50", "\xEF\x9F\xBEP", "\xFE\x50", Cp936Way::kBoth},
    {"Chinese and kana", "乔伊かり", "\xC7\xC7\xD2\xC1\xA4\xAB\xA4\xEA", Cp936Way::kBoth},
    {"GBK extension: a traditional form", "張", "\x8F\x88", Cp936Way::kBoth},
    {"middle dot, em dash, horizontal bar", "·—―", "\xA1\xA4\xA1\xAA\xA8\x44", Cp936Way::kBoth},
    {"0x7F is no trail byte", "\xEF\x9E\x81\x7F@", "\x81\x7F@", Cp936Way::kBoth},
    {"0xFF is no trail byte either", "\xEF\x9F\x95\xEF\x9F\xBF", "\xD5\xFF", Cp936Way::kBoth},
    {"an escape, then a pair", "\xEF\x9F\xBF张", "\xFF\xD5\xC5", Cp936Way::kBoth},
    {"unassigned pair in a symbol row A2E3", "\xEF\x9E\xA2\xEF\x9F\xA3", "\xA2\xE3", Cp936Way::kBoth},
    {"pinyin letters the code page holds", "àé", "\xA8\xA4\xA8\xA6", Cp936Way::kBoth},
    {"full-width and ideographic space", "！￥　", "\xA3\xA1\xA3\xA4\xA1\xA1", Cp936Way::kBoth},
    {"capital with grave: no look-alike", "À", "?", Cp936Way::kEncodeOnly},
    {"superscript two: no look-alike", "²", "?", Cp936Way::kEncodeOnly},
    {"copyright sign and bullet", "©•", "??", Cp936Way::kEncodeOnly},
    {"Hangul syllable", "한", "?", Cp936Way::kEncodeOnly},
    {"private use U+E000 (Windows: AAA1)", "\xEE\x80\x80", "?", Cp936Way::kEncodeOnly},
    {"private use U+E765 (Windows: A7A0)", "\xEE\x9D\xA5", "?", Cp936Way::kEncodeOnly},
    {"private use U+F8F5 (Windows: FF)", "\xEF\xA3\xB5", "?", Cp936Way::kEncodeOnly},
    {"beyond the BMP: emoji", "A😀B", "A?B", Cp936Way::kEncodeOnly},
    {"beyond the BMP: CJK extension B", "𠀀", "?", Cp936Way::kEncodeOnly},
    {"U+F700 itself carries no byte", "\xEF\x9C\x80", "?", Cp936Way::kEncodeOnly},
    {"U+F77F, below the carried bytes", "\xEF\x9D\xBF", "?", Cp936Way::kEncodeOnly},
};
// clang-format on

}  // namespace osv::test
