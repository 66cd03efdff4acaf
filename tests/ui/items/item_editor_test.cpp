// The item editor driven as a player would: clicks and keys on its real lists, over synthetic
// saves, with the bytes of the file compared after every save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "catalogue/catalogue.h"
#include "savefile/item_slots.h"
#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"
#include "testsupport/recording_messages.h"
#include "ui/items/frm_item_editor.h"
#include "ui/shell/label_button.h"

namespace osv {
namespace {

using test::Bytes;

constexpr std::int64_t kNormal = layout::kNormalItemSlots.offset;
constexpr std::int64_t kSpecial = layout::kSpecialItemSlots.offset;

// A random save whose inventory holds the given normal slots and special bytes.
Bytes SaveWithItems(std::uint32_t seed, const Bytes& normalSlots, const Bytes& specialBytes) {
  Bytes save = test::SyntheticSave(8192, seed);
  // Zeroed first, since the random bytes would otherwise show up as items after the given ones.
  std::fill_n(save.begin() + kNormal, layout::kNormalItemSlots.length, 0);
  std::fill_n(save.begin() + kSpecial, layout::kSpecialItemSlots.length, 0);
  // Put checks no bounds, so the given bytes must fit their region or they would overwrite what
  // follows it.
  test::Put(save, kNormal, normalSlots);
  test::Put(save, kSpecial, specialBytes);
  return save;
}

// Every byte outside the two item regions equal.
void ExpectOnlyItemRegionsDiffer(const Bytes& before, const Bytes& after) {
  // Sizes come first so that after[i] stays in range below. An ASSERT here leaves only this
  // helper, and the calling test carries on.
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto at = static_cast<std::int64_t>(i);
    // One span covers both regions, which relies on the special region lying after the normal one.
    if (at >= kNormal && at < layout::kSpecialItemSlots.end()) continue;
    ASSERT_EQ(before[i], after[i]) << "byte " << i << " outside the item regions changed";
  }
}

// The row is scrolled into view first because visualItemRect gives viewport coordinates, and the
// centre of a row out of view would miss the viewport. The click goes to the viewport, the widget
// that receives a list's mouse events.
void Click(QListWidget& list, int row) {
  list.scrollToItem(list.item(row));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualItemRect(list.item(row)).center());
}

void Click(LabelButton& label) { QTest::mouseClick(&label, Qt::LeftButton); }

// setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user, so
// the signal is sent by hand after the row is set.
void ChooseCategory(QComboBox& combo, int row) {
  combo.setCurrentIndex(row);
  emit combo.activated(row);
}

QStringList Entries(const QListWidget& list) {
  QStringList entries;
  for (int i = 0; i < list.count(); ++i) entries << list.item(i)->text();
  return entries;
}

// True when no save file of `run` is open any more: only one can be open at a time, so a
// readable save at `path` opens only then.
bool SaveFileIsClosed(SaveRun& run, const std::filesystem::path& path) {
  // The probe has to use the run's own slot, the one the editor opens through; the openSave
  // inherited from TempDirTest is a separate one.
  SaveFile probe(run.openSave);
  return test::FailureNumber([&] { probe.Open(path); }) == 0;
}

// OpenEditor writes the given bytes as the test's save, opens the editor on it and keeps the path,
// from which FileBytes reads the file back. The editor belongs to the test body, so it is
// destroyed before the messages_ and saves_ it works with.
class ItemEditorTest : public test::TempDirTest {
 protected:
  // Shows the editor without a modal loop, so the call returns at once and the test can send
  // clicks and keys itself.
  std::unique_ptr<frmItemEditor> OpenEditor(const Bytes& save) {
    path_ = WriteSave(save);
    editor::Outcome opening;
    auto editor = std::make_unique<frmItemEditor>(messages_,
                                                  editor::ItemEditor::Open(saves_, path_, opening));
    editor->show();
    return editor;
  }
  Bytes FileBytes() const { return test::ReadFileBytes(path_); }

  // Records each message shown; a test sets answers beforehand, in the order the questions will
  // come.
  test::RecordingMessages messages_;
  // Holds the open-save slot and the backups for one run, new for each test.
  SaveRun saves_;
  std::filesystem::path path_;
};

// Coloured through the palette like the main window's labels, so the style paints them.
TEST_F(ItemEditorTest, LabelsShowTheirCaptionColourAndSize) {
  auto editor = OpenEditor(SaveWithItems(20, {}, {}));
  const struct {
    LabelButton* label;
    QColor colour;
    double points;
  } labels[] = {{editor->lbSave, QColor(0, 255, 0), 12},
                {editor->lbClose, QColor(255, 0, 0), 14.25}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.label->text().toStdString());
    EXPECT_EQ(l.label->palette().color(QPalette::WindowText), l.colour);
    // 12 and 14.25 are exact in binary, so the sizes can be compared without a tolerance.
    EXPECT_EQ(l.label->font().pointSizeF(), l.points);
    EXPECT_TRUE(l.label->font().bold());
    EXPECT_FALSE(l.label->autoFillBackground());
  }
}

// A normal slot is two bytes, item before category: 58 10 shows as [1058], and 01 05 as [0901]
// because category byte 05 is displayed as 09. A special slot is one byte shown behind 09, so 24
// becomes [0924]. Keys the catalogue lacks still get a row, marked as unrecognised.
TEST_F(ItemEditorTest, ShowsBothListsAndTheCatalogue) {
  auto editor = OpenEditor(SaveWithItems(1, {0x01, 0x05, 0x58, 0x10}, {0x24, 0xFF}));
  EXPECT_EQ(Entries(*editor->lstItem),
            QStringList({QStringLiteral("[0901]草药"), QStringLiteral("[1058](未能识别)")}));
  EXPECT_EQ(Entries(*editor->lstItemEx),
            QStringList({QStringLiteral("[0924]布[特殊]"), QStringLiteral("[09FF](未能识别)")}));
  EXPECT_EQ(editor->lstItemAll->count(), static_cast<int>(kItemCount));
  EXPECT_EQ(editor->Combo1->count(), static_cast<int>(kItemCategoryCount));
  EXPECT_EQ(editor->Combo1->currentIndex(), -1);
  EXPECT_TRUE(editor->Combo1->currentText().isEmpty());
}

TEST_F(ItemEditorTest, CategoryJumpSelectsTheRowsFirstEntryWithoutAddingIt) {
  auto editor = OpenEditor(SaveWithItems(2, {}, {}));
  for (int row = 0; row < static_cast<int>(kItemCategoryCount); ++row) {
    SCOPED_TRACE(row);
    ChooseCategory(*editor->Combo1, row);
    // Each category's firstIndex counts catalogue rows from 0, and the categories stand in the
    // same order as the combo's rows.
    EXPECT_EQ(editor->lstItemAll->currentRow(),
              ItemCategory()[static_cast<std::size_t>(row)].firstIndex);
    EXPECT_EQ(editor->lstItem->count(), 0);
    EXPECT_EQ(editor->lstItemEx->count(), 0);
  }
  // A click after a jump adds as usual.
  ChooseCategory(*editor->Combo1, 2);
  Click(*editor->lstItemAll, 121);
  // The key is spelled out here, while the name comes from the catalogue: substr(6) drops the six
  // bytes of "[0923]".
  EXPECT_EQ(Entries(*editor->lstItemEx),
            QStringList(QStringLiteral("[0923]") +
                        QString::fromStdString(ItemCatalogue()[121].substr(6))));
}

TEST_F(ItemEditorTest, ClickAddsSpecialAndNormalEntriesToTheirListsEvenTwice) {
  auto editor = OpenEditor(SaveWithItems(3, {}, {}));
  Click(*editor->lstItemAll, 122);  // [0924]布[特殊]
  Click(*editor->lstItemAll, 88);   // [0902]特效药: "特" alone is not special
  Click(*editor->lstItemAll, 88);
  EXPECT_EQ(Entries(*editor->lstItemEx), QStringList(QStringLiteral("[0924]布[特殊]")));
  EXPECT_EQ(Entries(*editor->lstItem),
            QStringList({QStringLiteral("[0902]特效药"), QStringLiteral("[0902]特效药")}));
  EXPECT_TRUE(messages_.shown.empty());
}

// Enter and Space add the catalogue's current entry; in the inventory lists only Delete removes,
// so that a stray key loses no item.
TEST_F(ItemEditorTest, ArrowKeysOnlyMoveTheSelectionAndOnlyDeleteRemoves) {
  auto editor = OpenEditor(SaveWithItems(4, {0x01, 0x09, 0x02, 0x09}, {0x24}));
  editor->lstItemAll->setFocus();
  editor->lstItemAll->setCurrentRow(0);
  QTest::keyClick(editor->lstItemAll, Qt::Key_Down);
  // Two steps down from row 0 reach row 2, the entry that Return adds further on.
  QTest::keyClick(editor->lstItemAll, Qt::Key_Down);
  editor->lstItem->setCurrentRow(0);
  QTest::keyClick(editor->lstItem, Qt::Key_Down);
  QTest::keyClick(editor->lstItemEx, Qt::Key_Down);
  EXPECT_EQ(editor->lstItem->count(), 2);
  EXPECT_EQ(editor->lstItemEx->count(), 1);

  QTest::keyClick(editor->lstItemAll, Qt::Key_Return);  // adds catalogue entry 2
  EXPECT_EQ(editor->lstItem->count(), 3);
  EXPECT_EQ(editor->lstItem->item(2)->text().toStdString(), ItemCatalogue()[2]);
  // Makes [0901]草药 current again, so that the Delete below has a known target and leaves [0902]特效药
  // first.
  editor->lstItem->setCurrentRow(0);
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(editor->lstItem, key);
    QTest::keyClick(editor->lstItemEx, key);
  }
  EXPECT_EQ(editor->lstItem->count(), 3);
  EXPECT_EQ(editor->lstItemEx->count(), 1);
  QTest::keyClick(editor->lstItem, Qt::Key_Delete);  // removes the current entry
  EXPECT_EQ(Entries(*editor->lstItem).first().toStdString(), "[0902]特效药");
  editor->lstItemEx->setCurrentRow(0);
  QTest::keyClick(editor->lstItemEx, Qt::Key_Delete);
  EXPECT_EQ(editor->lstItemEx->count(), 0);
}

TEST_F(ItemEditorTest, EachLimitRefusesWithItsMessageWhileTheOtherListStillTakesEntries) {
  Bytes normal;
  // Fills all 30 normal slots, two bytes each: 01 09, 02 09 and so on up to 1E 09.
  for (std::uint8_t k = 1; k <= 30; ++k) normal.insert(normal.end(), {k, 0x09});
  auto editor = OpenEditor(SaveWithItems(5, normal, {}));
  ASSERT_EQ(editor->lstItem->count(), 30);
  Click(*editor->lstItemAll, 0);
  EXPECT_EQ(messages_.last(), QStringLiteral("普通物品最多30个"));
  EXPECT_EQ(messages_.lastIcon(), MessageIcon::Information);
  EXPECT_EQ(editor->lstItem->count(), 30);
  // Catalogue rows 121 to 130 are special, so they fill the ten special places although the normal
  // list is full.
  for (int k = 0; k < 10; ++k) Click(*editor->lstItemAll, 121 + k);
  EXPECT_EQ(editor->lstItemEx->count(), 10);
  // Still only the normal list's refusal: none of the ten special entries raised a message.
  EXPECT_EQ(messages_.shown.size(), 1u);
  Click(*editor->lstItemAll, 140);
  EXPECT_EQ(messages_.last(), QStringLiteral("特殊物品最多10个"));
  EXPECT_EQ(editor->lstItemEx->count(), 10);

  Click(*editor->lstItem, 29);  // room again in the normal list
  Click(*editor->lstItemAll, 5);
  // Removing row 29 left 29 entries, and the new one is appended in the freed last place.
  EXPECT_EQ(editor->lstItem->item(29)->text().toStdString(), ItemCatalogue()[5]);
}

TEST_F(ItemEditorTest, SavingWritesTheListsBackAndNothingOutsideTheItemRegions) {
  // 58 10 and FF F3 are not in the catalogue, while 01 13 is read as [1001], its category's low
  // bits ignored. This shows both what survives a save untouched and what is normalised.
  const Bytes before = SaveWithItems(6, {0x58, 0x10, 0x01, 0x13, 0xFF, 0xF3}, {0xFF, 0x01});
  auto editor = OpenEditor(before);
  Click(*editor->lstItem, 1);       // remove [1001]头巾
  Click(*editor->lstItemAll, 172);  // [2001]火的封印球
  // Cancel answers the message that follows a finished save, so it keeps the editor open and does
  // not undo the writing.
  messages_.answers = {MessageAnswer::Cancel};
  Click(*editor->lbSave);
  ASSERT_EQ(messages_.last(), QStringLiteral("保存完成\r按[确定]回到主修改界面"));
  EXPECT_EQ(messages_.lastButtons(), MessageButtons::OkCancel);

  const Bytes after = FileBytes();
  ExpectOnlyItemRegionsDiffer(before, after);
  // The unrecognised key stays; FF F3 comes back with its category's low bits cleared.
  const Bytes normal(after.begin() + kNormal, after.begin() + kNormal + 8);
  // The remaining entries close up over the removed one in list order, the new [2001] follows as
  // 01 20, and the next slot is zero.
  EXPECT_EQ(test::Hex(normal), "58 10 FF F0 01 20 00 00");
  EXPECT_EQ(test::Hex(std::span(after).subspan(kSpecial, 3)), "FF 01 00");
}

TEST_F(ItemEditorTest, RemovingEverythingWritesBothRegionsAllZero) {
  const Bytes before = SaveWithItems(7, {0x01, 0x09, 0x02, 0x09}, {0x24, 0x25, 0x26});
  auto editor = OpenEditor(before);
  while (editor->lstItem->count() > 0) Click(*editor->lstItem, 0);
  while (editor->lstItemEx->count() > 0) Click(*editor->lstItemEx, 0);
  Click(*editor->lbSave);
  const Bytes after = FileBytes();
  ExpectOnlyItemRegionsDiffer(before, after);
  // Covers the full length of both regions, so a stale byte in a slot that was never used would
  // fail too.
  EXPECT_TRUE(std::all_of(after.begin() + kNormal, after.begin() + layout::kSpecialItemSlots.end(),
                          [](std::uint8_t byte) { return byte == 0; }));
}

TEST_F(ItemEditorTest, OkAfterSavingClosesTheEditorAndTheFile) {
  auto editor = OpenEditor(SaveWithItems(8, {0x01, 0x09}, {}));
  messages_.answers = {MessageAnswer::Ok};
  Click(*editor->lbSave);
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_FALSE(editor->isVisible());
  // The editor object still exists here, so it is closing the window, not destroying the editor,
  // that has to release the file.
  EXPECT_TRUE(SaveFileIsClosed(saves_, path_));
}

TEST_F(ItemEditorTest, SaveCancelThenCloseKeepsWhatWasSavedAndWritesNothingMore) {
  auto editor = OpenEditor(SaveWithItems(9, {0x01, 0x09}, {}));
  // Row 87 is [0901]草药, which the save already holds; that is why 01 09 is expected twice below.
  Click(*editor->lstItemAll, 87);
  messages_.answers = {MessageAnswer::Cancel};
  Click(*editor->lbSave);
  ASSERT_TRUE(editor->isVisible());
  // Taken after the save and before the next edit, so the comparison below shows that closing did
  // not write that edit.
  const Bytes saved = FileBytes();
  Click(*editor->lstItem, 0);  // dropped by the close
  Click(*editor->lbClose);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(FileBytes(), saved);
  EXPECT_EQ(test::Hex(std::span(saved).subspan(kNormal, 6)), "01 09 01 09 00 00");
  EXPECT_TRUE(SaveFileIsClosed(saves_, path_));
}

TEST_F(ItemEditorTest, TheWindowManagersCloseAndEscapeCloseTheFileWithoutWriting) {
  // Escape arrives as a key press and the other as a close event, so releasing the file must not
  // depend on one of them alone. Each pass writes the same save afresh.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "close event");
    const Bytes before = SaveWithItems(10, {0x01, 0x09}, {0x24});
    auto editor = OpenEditor(before);
    // An unsaved edit; had either way out written the list, the file would no longer equal before.
    Click(*editor->lstItem, 0);
    if (escape) {
      QTest::keyClick(editor.get(), Qt::Key_Escape);
    } else {
      editor->close();
    }
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(SaveFileIsClosed(saves_, path_));
    EXPECT_EQ(FileBytes(), before);
  }
}

TEST_F(ItemEditorTest, ASaveChangedByAnotherProgramAsksBeforeOverwriting) {
  const Bytes before = SaveWithItems(11, {0x01, 0x09}, {});
  auto editor = OpenEditor(before);
  Bytes changedByGame = before;
  // Changes the first slot from 01 09 to 02 09 on disk after the editor has loaded the file; the
  // size stays the same.
  changedByGame[kNormal] = 0x02;
  test::WriteFileBytes(path_, changedByGame);

  messages_.answers = {MessageAnswer::Cancel};
  Click(*editor->lbSave);
  // Only the question was shown: with Cancel the save stops there, and no completion message
  // follows.
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_TRUE(messages_.last().contains(QStringLiteral("test.osv")));
  EXPECT_EQ(messages_.lastButtons(), MessageButtons::OkCancelDefaultCancel);
  EXPECT_EQ(messages_.lastIcon(), MessageIcon::Warning);
  EXPECT_EQ(FileBytes(), changedByGame);

  // Ok agrees to overwrite, then Cancel answers the completion message and keeps the editor open.
  messages_.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
  Click(*editor->lbSave);
  EXPECT_EQ(messages_.last(), QStringLiteral("保存完成\r按[确定]回到主修改界面"));
  EXPECT_EQ(FileBytes()[kNormal], 0x01);
}

TEST_F(ItemEditorTest, TheFirstSaveOfARunLeavesABackupOfTheFileAsItWas) {
  const Bytes before = SaveWithItems(12, {0x01, 0x09}, {});
  auto editor = OpenEditor(before);
  // Makes the saved contents differ from before, so a backup taken after the writing would fail
  // the comparison.
  Click(*editor->lstItem, 0);
  messages_.answers = {MessageAnswer::Cancel};
  Click(*editor->lbSave);
  const auto backup = saves_.backups.BackupOf(path_);
  // An empty path means that the run has no backup of this file.
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(backup.parent_path(), dir() / "backup");
  EXPECT_EQ(test::ReadFileBytes(backup), before);
}

TEST_F(ItemEditorTest, AnUnreadableSaveRefusesToOpenWithAMessageNamingTheFile) {
  const auto shortSave = WriteSave(test::SyntheticSave(100, 13), "short.osv");
  const auto missing = dir() / "gone.osv";
  // A readable save for SaveFileIsClosed, because neither of the two failing paths could be opened
  // to test the slot.
  const auto probe = WriteSave(test::SyntheticSave(13), "probe.osv");
  for (const auto& path : {shortSave, missing}) {
    SCOPED_TRACE(path.string());
    QWidget mainWindow;
    mainWindow.show();
    OpenItemEditor(messages_, saves_, path, mainWindow);
    EXPECT_EQ(messages_.lastIcon(), MessageIcon::Critical);
    EXPECT_TRUE(messages_.last().contains(QString::fromStdString(path.filename().string())));
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(SaveFileIsClosed(saves_, probe));
  }
  // The failed attempt must not have created the file it was asked to open.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ItemEditorTest, AnUnreadableSaveIsReportedWhileTheMainWindowShows) {
  // Records whether the main window was on screen when each message came.
  struct Watching : test::RecordingMessages {
    // Visibility is noted before the message is passed on, because a check after OpenItemEditor
    // returns could not tell whether the window had been hidden meanwhile.
    MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override {
      mainWindowShown.push_back(mainWindow->isVisible());
      return RecordingMessages::Show(text, icon, buttons);
    }
    QWidget* mainWindow = nullptr;
    std::vector<bool> mainWindowShown;
  } messages;
  QWidget mainWindow;
  mainWindow.show();
  // Has to be set before OpenItemEditor runs, since Show uses the pointer without a null check.
  messages.mainWindow = &mainWindow;
  OpenItemEditor(messages, saves_, WriteSave(test::SyntheticSave(100, 13), "short.osv"),
                 mainWindow);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_EQ(messages.mainWindowShown, std::vector<bool>{true});
}

TEST_F(ItemEditorTest, WithoutAChosenSaveTheEditorDoesNotOpen) {
  QWidget mainWindow;
  mainWindow.show();
  // The empty path stands for no save chosen; it brings an information message, not the critical
  // one for an unreadable file.
  OpenItemEditor(messages_, saves_, {}, mainWindow);
  EXPECT_EQ(messages_.last(), QStringLiteral("先打开存档文件"));
  EXPECT_EQ(messages_.lastIcon(), MessageIcon::Information);
  EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(ItemEditorTest, TheMainWindowIsHiddenWhileTheEditorRunsAndShownAfter) {
  // Set directly because OpenItemEditor creates the editor itself, and the last check needs the
  // path.
  path_ = WriteSave(SaveWithItems(14, {}, {}));
  QWidget mainWindow;
  mainWindow.show();
  bool hiddenMeanwhile = false;
  // OpenItemEditor does not return until the editor closes, so the checks inside are queued
  // beforehand and run from the editor's modal event loop. The flag starts false, so a callback
  // that never ran would fail the test.
  QTimer::singleShot(0, [&] {
    hiddenMeanwhile = !mainWindow.isVisible();
    auto* editor = qobject_cast<frmItemEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    // Ends the modal loop; without this click OpenItemEditor would keep waiting.
    Click(*editor->lbClose);
  });
  OpenItemEditor(messages_, saves_, path_, mainWindow);
  EXPECT_TRUE(hiddenMeanwhile);
  EXPECT_TRUE(mainWindow.isVisible());
  EXPECT_TRUE(SaveFileIsClosed(saves_, path_));
}

}  // namespace
}  // namespace osv
