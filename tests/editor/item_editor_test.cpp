#include "editor/item_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"
#include "testsupport/save_bytes.h"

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
  // Only one save is open at a time, so a readable one opens only when none is.
  bool SaveIsClosed() {
    const auto readable = WriteSave(test::SyntheticSave(99), "probe.osv");
    SaveFile probe(run_.openSave);
    return test::FailureNumber([&] { probe.Open(readable); }) == 0;
  }

  SaveRun run_;
  std::filesystem::path path_;
};

TEST_F(ItemEditorTest, OpensOnlyOnAReadableChosenSave) {
  Outcome without;
  EXPECT_EQ(ItemEditor::Open(run_, {}, without), nullptr);
  EXPECT_EQ(without.notices,
            (std::vector<Notice>{{std::string(text::kOpenASaveFirst), Icon::Information}}));

  path_ = WriteSave(test::SyntheticSave(100, 1), "short.osv");
  Outcome unreadable;
  EXPECT_EQ(ItemEditor::Open(run_, path_, unreadable), nullptr);
  ASSERT_EQ(unreadable.notices.size(), 1u);
  EXPECT_EQ(unreadable.notices[0].icon, Icon::Critical);
  EXPECT_NE(unreadable.notices[0].text.find("short.osv"), std::string::npos);
  EXPECT_TRUE(SaveIsClosed());
}

TEST_F(ItemEditorTest, ACategoryJumpOnlyMovesTheCatalogueAndAFullListRefusesAlone) {
  auto editor = Open(SaveWithNormalItems(2, 30));
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(SaveIsClosed());
  editor->JumpToCategory(3);
  EXPECT_EQ(editor->state().catalogueRow, ItemCategory()[3].firstIndex);
  EXPECT_EQ(editor->state().normal.size(), 30u);

  const Outcome full = editor->AddItem(0);
  EXPECT_EQ(full.notices,
            (std::vector<Notice>{{std::string(ListFullMessage(false)), Icon::Information}}));
  EXPECT_EQ(editor->state().normal.size(), 30u);
  EXPECT_TRUE(editor->AddItem(122).notices.empty());  // a special item still has room
  EXPECT_EQ(editor->state().special, std::vector<std::string>{ItemCatalogue()[122]});

  // The same category again jumps again, once the player has moved through the catalogue.
  ASSERT_NE(editor->state().catalogueRow, ItemCategory()[3].firstIndex);
  editor->JumpToCategory(3);
  EXPECT_EQ(editor->state().catalogueRow, ItemCategory()[3].firstIndex);

  editor->RemoveItem(ItemList::Special, 1);  // no such line
  editor->RemoveItem(ItemList::Normal, 0);
  EXPECT_EQ(editor->state().normal.size(), 29u);
  EXPECT_EQ(editor->state().special.size(), 1u);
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

// Saved, the editor asks whether to go back; only OK closes it, and closing frees the save.
TEST_F(ItemEditorTest, ASaveAsksToGoBackAndOnlyOkCloses) {
  auto editor = Open(SaveWithNormalItems(3, 1));
  editor->RemoveItem(ItemList::Normal, 0);
  const Outcome saved = editor->Save();
  ASSERT_TRUE(saved.question);
  EXPECT_EQ(saved.question->text, text::kItemsSaved);
  EXPECT_FALSE(saved.question->cancelIsDefault);
  EXPECT_EQ(test::ReadFileBytes(path_)[layout::kNormalItemSlots.offset], 0);
  editor->Answer(false);
  EXPECT_FALSE(editor->state().closed);
  ASSERT_TRUE(editor->Save().question);
  editor->Answer(true);
  EXPECT_TRUE(editor->state().closed);
  EXPECT_TRUE(SaveIsClosed());
}

TEST_F(ItemEditorTest, AnAnswerAfterTheGameWroteAgainAsksAgain) {
  const Bytes original = SaveWithNormalItems(4, 2);
  auto editor = Open(original);
  editor->AddItem(0);
  Bytes game = original;
  game[static_cast<std::size_t>(layout::kNormalItemSlots.offset)] = 0x07;
  test::WriteFileBytes(path_, game);
  const Outcome first = editor->Save();
  ASSERT_TRUE(first.question);
  EXPECT_EQ(*first.question, OverwriteQuestion("test.osv"));

  game[static_cast<std::size_t>(layout::kNormalItemSlots.offset)] = 0x08;
  test::WriteFileBytes(path_, game);
  const Outcome second = editor->Answer(true);
  ASSERT_TRUE(second.question);
  EXPECT_EQ(*second.question, OverwriteQuestion("test.osv"));
  EXPECT_EQ(test::ReadFileBytes(path_), game);

  const Outcome third = editor->Answer(true);
  ASSERT_TRUE(third.question);
  EXPECT_EQ(third.question->text, text::kItemsSaved);
  EXPECT_EQ(test::ReadFileBytes(path_)[layout::kNormalItemSlots.offset + 4], 1);
}

// A frontend whose write did not reach the player's file puts the old bytes back: reading them
// again keeps the lists, and the next save takes them for no one else's change.
TEST_F(ItemEditorTest, ReadingTheFileAgainKeepsTheListsAndTheNextSaveUnasked) {
  const Bytes original = SaveWithNormalItems(6, 2);
  auto editor = Open(original);
  editor->AddItem(0);
  const Outcome saved = editor->Save();
  EXPECT_TRUE(saved.saved);
  test::WriteFileBytes(path_, original);

  EXPECT_TRUE(editor->ReadFileAgainKeepingEdits().notices.empty());
  EXPECT_EQ(editor->state().normal.size(), 3u);
  editor->Answer(true);
  EXPECT_FALSE(editor->state().closed) << "the question to go back was left open";
  const Outcome again = editor->Save();
  ASSERT_TRUE(again.question);
  EXPECT_EQ(again.question->text, text::kItemsSaved);
  EXPECT_EQ(test::ReadFileBytes(path_)[layout::kNormalItemSlots.offset + 4], 1);
}

}  // namespace
}  // namespace osv::editor
