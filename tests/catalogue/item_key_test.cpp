// The typed item key: its text, its parsing, and what reading a slot makes of its bytes.
#include "catalogue/item_key.h"

#include <gtest/gtest.h>

#include <optional>

#include "catalogue/catalogue.h"

namespace osv {
namespace {

TEST(ParseItemKey, TakesOnlyAWholeKeyInEitherCase) {
  const struct {
    const char* text;
    std::optional<ItemKey> key;
  } cases[] = {
      {"[0901]", ItemKey{0x09, 0x01}},
      {"[100A]", ItemKey{0x10, 0x0A}},
      {"[100a]", ItemKey{0x10, 0x0A}},
      {"[F0FF]", ItemKey{0xF0, 0xFF}},
      {"[0000]", ItemKey{0x00, 0x00}},
      {"[10", std::nullopt},         // a prefix of a key is not a key
      {"[1001]头巾", std::nullopt},  // nor is an entry
      {"1001", std::nullopt},
      {"(0901)", std::nullopt},
      {"[G901]", std::nullopt},
      {"[ 901]", std::nullopt},
      {"[-901]", std::nullopt},
      {"[0901)", std::nullopt},
      {"[090]", std::nullopt},
      {"[09x4]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseItemKey(c.text), c.key) << "text \"" << c.text << "\"";
}

TEST(ItemKey, TextReadsBackAsTheSameKeyForEveryByte) {
  EXPECT_EQ((ItemKey{0x09, 0x05}).Text(), "[0905]");
  EXPECT_EQ((ItemKey{0xA3, 0x0F}).Text(), "[A30F]");
  for (int category = 0; category <= 0xFF; ++category) {
    for (int number = 0; number <= 0xFF; ++number) {
      const ItemKey key{static_cast<std::uint8_t>(category), static_cast<std::uint8_t>(number)};
      ASSERT_EQ(ParseItemKey(key.Text()), key) << key.Text();
    }
  }
}

TEST(ItemKey, SlotBytesReadAsTheirNormalisedKey) {
  const struct {
    std::uint8_t number, categoryByte;
    const char* key;
  } cases[] = {
      {0x01, 0x05, "[0901]"},  // 0x01..0x0F all stand for 0x09
      {0x01, 0x0F, "[0901]"}, {0x01, 0x09, "[0901]"},
      {0x01, 0x13, "[1001]"},  // larger ones lose their low four bits
      {0x58, 0x10, "[1058]"}, {0xFF, 0xF3, "[F0FF]"},
      {0x00, 0x10, "[1000]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemKey::FromNormalSlot(c.number, c.categoryByte).Text(), c.key) << c.key;
  }
  EXPECT_EQ(ItemKey::FromSpecialSlot(0x24).Text(), "[0924]");
}

TEST(ItemKey, FitsASlotOnlyWhenReadingGivesItBack) {
  const struct {
    ItemKey key;
    bool normal, special;
  } cases[] = {
      {{0x09, 0x01}, true, true},
      {{0x09, 0x00}, true, false},  // a special slot of 0 ends the list
      {{0x10, 0x01}, true, false},  // a special slot stores category 0x09 only
      {{0xF0, 0xFF}, true, false},
      {{0x00, 0x01}, false, false},  // category 0 ends the normal list
      {{0x05, 0x01}, false, false},  // reads back as 0x09
      {{0x13, 0x01}, false, false},  // reads back as 0x10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.Text());
    EXPECT_EQ(c.key.FitsNormalSlot(), c.normal);
    EXPECT_EQ(c.key.FitsSpecialSlot(), c.special);
    // What a fitting key claims, reading its slot bytes confirms.
    if (c.normal) {
      EXPECT_EQ(ItemKey::FromNormalSlot(c.key.number, c.key.category), c.key);
    }
    if (c.special) {
      EXPECT_EQ(ItemKey::FromSpecialSlot(c.key.number), c.key);
    }
  }
}

TEST(ItemEntryText, ShowsTheCatalogueEntryOrTheKeyMarkedUnrecognised) {
  const struct {
    ItemKey key;
    const char* text;
  } cases[] = {
      {{0x09, 0x01}, "[0901]草药"},       {{0x09, 0x24}, "[0924]布[特殊]"},
      {{0x10, 0x01}, "[1001]头巾"},       {{0x10, 0x58}, "[1058](未能识别)"},
      {{0x09, 0xFF}, "[09FF](未能识别)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemEntryText(c.key), c.text) << c.key.Text();
}

}  // namespace
}  // namespace osv
