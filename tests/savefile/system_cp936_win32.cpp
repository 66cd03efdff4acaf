/*
 * Converts through UTF-16, the form the Win32 calls work in, so code points from 0x10000 up travel
 * as a surrogate pair in both directions.
 */
#include "system_cp936.h"

#include <windows.h>

namespace osv::test {

const char* const kSystemCp936 = "Windows";

namespace {
constexpr UINT kCodePage = 936;
}  // namespace

std::string SystemEncodeCp936(char32_t cp) {
  wchar_t wide[2];
  int wideLength = 1;
  if (cp < 0x10000) {
    wide[0] = static_cast<wchar_t>(cp);
  } else {
    // U+1F600 less 0x10000 is 0xF600: its upper bits give 0xD83D, its low ten bits 0xDE00.
    wide[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    wideLength = 2;
  }
  char bytes[4];
  BOOL defaulted = FALSE;
  // Without WC_NO_BEST_FIT_CHARS Windows would write a look-alike ("a" for "à", "2" for "²")
  // and not flag it.
  const int length = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, bytes,
                                         sizeof bytes, nullptr, &defaulted);
  if (length <= 0 || defaulted) return {};
  return std::string(bytes, static_cast<std::size_t>(length));
}

char32_t SystemDecodeCp936(std::string_view bytes) {
  wchar_t wide[2];
  const int length = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), wide, 2);
  if (length == 1) return wide[0];
  // Two units may also be two separate characters; only a high surrogate followed by a low one is
  // a single character.
  if (length == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 &&
      wide[1] <= 0xDFFF) {
    return 0x10000 + ((char32_t{wide[0]} - 0xD800) << 10) + (char32_t{wide[1]} - 0xDC00);
  }
  return 0;
}

}  // namespace osv::test
