/*
 * Hands iconv a code point as four UTF-32LE bytes to encode it, and rebuilds the code point from
 * the four bytes that come back when decoding.
 */
#include "system_cp936.h"

#include "tools/iconv_converter.h"

namespace osv::test {

const char* const kSystemCp936 = "glibc";

std::string SystemEncodeCp936(char32_t cp) {
  thread_local IconvConverter converter("CP936", "UTF-32LE");
  std::string utf32(4, '\0');
  for (std::size_t i = 0; i < utf32.size(); ++i) utf32[i] = static_cast<char>(cp >> (8 * i));
  return converter.Convert(utf32);
}

char32_t SystemDecodeCp936(std::string_view bytes) {
  thread_local IconvConverter converter("UTF-32LE", "CP936");
  const std::string utf32 = converter.Convert(bytes);
  // One character is exactly four bytes here; an empty or longer result gives 0.
  if (utf32.size() != 4) return 0;
  char32_t cp = 0;
  for (std::size_t i = utf32.size(); i-- > 0;) {
    cp = (cp << 8) | static_cast<unsigned char>(utf32[i]);
  }
  return cp;
}

}  // namespace osv::test
