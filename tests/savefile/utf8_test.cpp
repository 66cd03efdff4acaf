// Reading UTF-8 text character by character.
#include "savefile/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace osv {
namespace {

// Characters are not bytes: "A张😀" is 1 + 3 + 4 = 8 bytes of UTF-8 but counts 3.
TEST(CharacterCount, CountsCodePoints) {
  const struct {
    const char* text;
    std::size_t count;
  } cases[] = {
      {"", 0}, {"AB", 2}, {"张三", 2}, {"A张😀", 3}, {"かりA", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterCount(c.text), c.count) << c.text;
}

// "A张三" cut to 2 keeps 1 + 3 bytes; a count past the end returns the whole text.
TEST(FirstCharacters, CutsOnCharacterBoundaries) {
  const struct {
    const char* text;
    std::size_t count;
    const char* expected;
  } cases[] = {
      {"A张三", 2, "A张"},    {"A张三", 0, ""}, {"A张三", 3, "A张三"},
      {"A张三", 10, "A张三"}, {"😀B", 1, "😀"},   {"", 4, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstCharacters(c.text, c.count), c.expected) << c.text << " / " << c.count;
  }
}

}  // namespace
}  // namespace osv
