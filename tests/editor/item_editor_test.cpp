#include "editor/item_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue.h"
#include "savefile/layout.h"
#include "testsupport/gtest_support.h"
#include "testsupport/save_bytes.h"

// The item editor where the behaviour table cannot reach: texts the page's module does not carry
// (the full lists' refusals) and saves cut short mid-write.
namespace osv::editor {
namespace {

using test::Bytes;

// A save whose normal list holds `normal` (category 9 items by number) and whose special list is
// empty.
Bytes SaveWithNormalItems(std::uint32_t seed, int normal) {
  Bytes save = test::SyntheticSave(8192, seed);
  std::fill_n(save.begin() + layout::kNormalItemSlots.offset,
              layout::kNormalItemSlots.length + layout::kSpecialItemSlots.length, 0);
  for (int k = 0; k < normal; ++k) {
    save[static_cast<std::size_t>(layout::kNormalItemSlots.offset + 2 * k)] =
        static_cast<std::uint8_t>(k + 1);
    save[static_cast<std::size_t>(layout::kNormalItemSlots.offset + 2 * k + 1)] = 0x09;
  }
  return save;
}

class ItemEditorTest : public test::TempDirTest {
 protected:
  std::unique_ptr<ItemEditor> Open(const Bytes& save) {
    path_ = WriteSave(save);
    Outcome opening;
    auto editor = ItemEditor::Open(run_, path_, opening);
    EXPECT_TRUE(opening.notices.empty());
    return editor;
  }

  SaveRun run_;
  std::filesystem::path path_;
};

TEST_F(ItemEditorTest, AFullListRefusesAlone) {
  auto editor = Open(SaveWithNormalItems(2, 30));
  ASSERT_NE(editor, nullptr);
  const Outcome full = editor->AddItem(0);
  EXPECT_EQ(full.notices,
            (std::vector<Notice>{{std::string(ListFullMessage(false)), Icon::Information}}));
  EXPECT_EQ(editor->state().normal.size(), 30u);
  EXPECT_TRUE(editor->AddItem(122).notices.empty());  // a special item still has room
  EXPECT_EQ(editor->state().special, std::vector<std::string>{ItemCatalogue()[122]});
}

TEST_F(ItemEditorTest, OpeningASaveThatWasCutShortPutsItBackAndTellsSo) {
  const Bytes before = SaveWithNormalItems(5, 3);
  path_ = WriteSave(before);
  test::InterruptSave(path_);
  Outcome opening;
  const auto editor = ItemEditor::Open(run_, path_, opening);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(opening.notices.size(), 1u);
  EXPECT_EQ(opening.notices[0].icon, Icon::Information);
  EXPECT_NE(opening.notices[0].text.find(path_.filename().string()), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  EXPECT_EQ(editor->state().normal.size(), 3u);
}

}  // namespace
}  // namespace osv::editor
