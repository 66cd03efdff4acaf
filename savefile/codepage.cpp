#include "savefile/codepage.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

#include "savefile/utf8.h"

namespace osv {
namespace {

// Undecodable bytes are carried as U+F700 + byte: a private-use block that code page 936 does
// not map, so no real character is ever taken for an escaped byte.
constexpr char32_t kEscapeBase = 0xF700;
constexpr char kUnmappable = '?';

bool IsEscapedByte(char32_t cp) { return cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF; }

// Windows maps the code page's user-defined areas (and 0xFF) to private-use characters, iconv maps
// none of them. No text of the game lives there, so neither build maps any private-use character:
// such bytes are carried as undecodable, such characters are unmappable, on every platform alike.
bool IsPrivateUse(char32_t cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

// Converts one character (one UTF-8 sequence) to code page 936, or "" when it has no mapping.
std::string EncodeCharacter(std::string_view sequence);
// Converts one or two code page 936 bytes to UTF-8, or "" when they do not form a character.
std::string DecodeCharacter(std::string_view bytes);

#ifdef _WIN32
constexpr UINT kCodePage = 936;

std::string EncodeCharacter(std::string_view sequence) {
  wchar_t wide[2];
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, sequence.data(),
                                             static_cast<int>(sequence.size()), wide, 2);
  if (wideLength <= 0) return {};
  char bytes[4];
  BOOL defaulted = FALSE;
  // Without WC_NO_BEST_FIT_CHARS Windows would write a look-alike ("a" for "à", "2" for "²")
  // and not flag it.
  const int length = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, bytes,
                                         sizeof bytes, nullptr, &defaulted);
  if (length <= 0 || defaulted) return {};
  return std::string(bytes, static_cast<std::size_t>(length));
}

std::string DecodeCharacter(std::string_view bytes) {
  wchar_t wide[2];
  const int wideLength = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                             static_cast<int>(bytes.size()), wide, 2);
  if (wideLength <= 0) return {};
  char utf8[8];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8, sizeof utf8, nullptr, nullptr);
  if (length <= 0) return {};
  return std::string(utf8, static_cast<std::size_t>(length));
}
#else
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The whole input as one character, or "" when the table refuses it.
  std::string Convert(std::string_view input) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) return {};
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0) {
      return {};
    }
    return std::string(buffer, sizeof buffer - outLeft);
  }

 private:
  iconv_t handle_;
};

std::string EncodeCharacter(std::string_view sequence) {
  thread_local Converter converter("CP936", "UTF-8");
  return converter.Convert(sequence);
}

std::string DecodeCharacter(std::string_view bytes) {
  thread_local Converter converter("UTF-8", "CP936");
  return converter.Convert(bytes);
}
#endif

}  // namespace

std::string EncodeCp936(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = Utf8SequenceLength(utf8, pos);
    const std::string_view sequence = utf8.substr(pos, length);
    pos += length;
    const char32_t cp = DecodeUtf8Sequence(sequence);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (IsEscapedByte(cp)) {
      out += static_cast<char>(cp - kEscapeBase);
    } else if (std::string bytes = IsPrivateUse(cp) ? "" : EncodeCharacter(sequence);
               !bytes.empty()) {
      out += bytes;
    } else {
      out += kUnmappable;
    }
  }
  return out;
}

std::string DecodeCp936(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    if (std::string single = DecodeCharacter(bytes.substr(pos, 1)); !single.empty()) {
      out += single;  // 0x80 is the euro sign in this code page
      ++pos;
      continue;
    }
    if (pos + 1 < bytes.size()) {
      if (std::string pair = DecodeCharacter(bytes.substr(pos, 2));
          !pair.empty() && !IsPrivateUse(DecodeUtf8Sequence(pair))) {
        out += pair;
        pos += 2;
        continue;
      }
    }
    AppendUtf8(out, kEscapeBase + byte);
    ++pos;
  }
  return out;
}

}  // namespace osv
