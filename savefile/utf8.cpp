/*
 * Encodes, measures and decodes UTF-8 one sequence at a time. Utf8SequenceLength decides how far a
 * step goes, and the scanning functions advance by its answer, which is at least 1, so their loops
 * end on malformed text too. DecodeUtf8Sequence takes the length from the view it is given and
 * leaves the checks to Utf8SequenceLength.
 */
#include "savefile/utf8.h"

namespace osv {

// The caller answers for `cp` being a valid code point. U+FF11 takes the three-byte branch: its
// top four bits 0xF give EF, the next six 0x3C give BC, and the last six 0x11 give 91.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  // `pos` must lie inside the text, since this byte is read before any length check.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A sequence cut off by the end of the text counts as one byte. This has to precede the loop,
  // which reads the bytes after the lead.
  if (pos + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
  }
  if (length == 1) return 1;
  // An overlong form (C0 80 for NUL, say), a surrogate or a value beyond U+10FFFF is malformed:
  // read as its value it would slip a character past every check made on the text.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t cp = DecodeUtf8Sequence(text.substr(pos, length));
  // C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, so its lead counts alone.
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return length;
}

char32_t DecodeUtf8Sequence(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  // For three bytes the mask is 0xFF >> 4 = 0x0F, which strips the length marker from the lead.
  char32_t cp = lead & (0xFF >> (sequence.size() + 1));
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  return cp;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); pos += Utf8SequenceLength(utf8, pos)) ++count;
  return count;
}

std::string FoldFullWidth(std::string_view utf8) {
  constexpr char32_t kFirstFullWidth = 0xFF01;
  constexpr char32_t kLastFullWidth = 0xFF5E;
  constexpr char32_t kFullWidthOffset = 0xFEE0;
  constexpr char32_t kIdeographicSpace = 0x3000;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::string_view sequence = utf8.substr(pos, Utf8SequenceLength(utf8, pos));
    pos += sequence.size();
    // Single bytes, malformed ones included, take 0, which matches neither range, and are copied
    // unchanged.
    const char32_t cp = sequence.size() == 1 ? 0 : DecodeUtf8Sequence(sequence);
    if (cp >= kFirstFullWidth && cp <= kLastFullWidth) {
      // U+FF11 - 0xFEE0 = 0x31, the digit 1.
      out += static_cast<char>(cp - kFullWidthOffset);
    } else if (cp == kIdeographicSpace) {
      out += ' ';
    } else {
      out += sequence;
    }
  }
  return out;
}

std::string_view FirstCharacters(std::string_view utf8, std::size_t count) {
  std::size_t pos = 0;
  for (; pos < utf8.size() && count > 0; --count) pos += Utf8SequenceLength(utf8, pos);
  // The result is a view into the caller's text and must not outlive it; a count past the end
  // yields the whole text.
  return utf8.substr(0, pos);
}

}  // namespace osv
