// The main window's context menu driven as a player uses it: the commands it offers for the save
// shown, folders opened and remembered, a backup restored from its window and undone, another
// save compared; the folder and file dialogs stand in for the system's.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "editor/recent_folders.h"
#include "savefile/backup_folder.h"
#include "savefile/layout.h"
#include "savefile/sheet_fields.h"
#include "testsupport/gtest_support.h"
#include "testsupport/recording_messages.h"
#include "ui/main/frm_backups.h"
#include "ui/main/frm_comparison.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"
#include "ui/shell/window_shell.h"

namespace osv::test {
namespace {

namespace fs = std::filesystem;

// Offset 2696 in the whole file holds the level's low byte; SetUp zeroes the byte after it, so
// that the two together read as 11.
constexpr std::int64_t kElenaLevel = 2660 + 36;  // roster index 1, "艾琳娜"

// The main window with the system's dialogs answered by the test.
class TestWindow : public frmMain {
 public:
  using frmMain::frmMain;
  // Both answers are read when a command asks for a path, so a test may set them after the window
  // is built but must do so before it triggers the command.
  fs::path folderAnswer;
  fs::path saveAnswer;

 protected:
  fs::path ChooseFolder() override { return folderAnswer; }
  fs::path ChooseOtherSave() override { return saveAnswer; }
};

// Runs `inspect` on the modal window of type W once it is open, then closes it.
template <typename W>
void WhenOpen(const std::function<void(W&)>& inspect) {
  // Call this before the action that opens the window: that call blocks in the window's own event
  // loop, and the zero timer fires inside it. The function is captured by value because WhenOpen
  // has returned by then; whatever it refers to must still be alive.
  QTimer::singleShot(0, [inspect] {
    // Null both when no modal window is open and when the open one is of another type.
    auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
    if (window == nullptr) {
      ADD_FAILURE() << "no window opened";
      // An unexpected window is closed as well, or the call that opened it would never return.
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    inspect(*window);
    // Ends the modal loop, so the blocked trigger returns and the test goes on. An ASSERT failing
    // in `inspect` leaves only `inspect`, so the window is still closed.
    window->accept();
  });
}

QStringList Actions(const QMenu& menu) {
  QStringList names;
  for (const QAction* action : menu.actions()) {
    // Separators carry no command, so the expected lists need not mention them; a submenu counts
    // through its title.
    if (!action->isSeparator()) names << action->text();
  }
  return names;
}

// Each test starts from one save, "a.osv", in which 艾琳娜 has level 11. Open builds the window and
// ChooseSave picks a file in it; EditElsewhere changes the level through a session of its own,
// which leaves a backup behind.
class SafetyMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes save = SaveBytes(3).bytes;
    save[kElenaLevel] = 11;
    save[kElenaLevel + 1] = 0;
    folder.Write("a.osv", save);
    // Taken after the level is set, so a restored file can be compared with it byte for byte.
    original = save;
    // SetLinkOpener hands back the opener it replaces. The new one records links instead of
    // opening them and points at this fixture, so TearDown has to put the old one back.
    systemOpener = SetLinkOpener([this](const QUrl& url) { openedUrls << url; });
  }
  void TearDown() override {
    // The window goes first, while the opener, messages and folders it was given are still there.
    window.reset();
    SetLinkOpener(systemOpener);
  }

  TestWindow& Open() {
    window = std::make_unique<TestWindow>(messages, saves, folder.saveDir());
    window->SetRecentFolders(&recent);
    window->show();
    return *window;
  }

  void ChooseSave(const QString& name) {
    const int index = window->cbSavedFiles->findText(name);
    ASSERT_GE(index, 0);
    window->cbSavedFiles->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit window->cbSavedFiles->activated(index);
  }

  QAction* Action(QMenu& menu, const char* name) {
    QAction* action = menu.findChild<QAction*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_NE(action, nullptr) << name;
    return action;
  }

  // A run of ours that edits the save: its backup is what the menu then offers.
  void EditElsewhere(std::uint8_t level) {
    Bytes now = folder.Read("a.osv");
    // Separate from the run the window uses, so the edit does not count as the window's own.
    SaveRun other;
    SaveSession session(other, folder.saveDir() / "a.osv");
    session.ReadCharacter(1);
    // The sheet is filled from the stored record and only the level is changed, so the backup
    // differs from the save in that one value.
    RecordEdit edit{1, FillSheet(session.ReadCharacter(1))};
    edit.sheet.level = std::to_string(level);
    SavePlan plan;
    plan.records.push_back(edit);
    ASSERT_TRUE(session.Save(plan).saved());
  }

  ProgramFolder folder;
  TempFolder own{"osv-own-"};
  // Built from `own`, which must therefore be declared before it.
  editor::RecentFolders recent{own.path() / "recent-folders.txt"};
  RecordingMessages messages;
  SaveRun saves;
  Bytes original;
  QList<QUrl> openedUrls;
  LinkOpener systemOpener;
  // Declared last, so it is destroyed before the members it was given.
  std::unique_ptr<TestWindow> window;
};

TEST_F(SafetyMenuTest, OffersItsCommandsAndOnlyThoseThatHaveASaveToActOn) {
  TestWindow& w = Open();
  // The caller owns the menu that SafetyMenu returns.
  std::unique_ptr<QMenu> menu(w.SafetyMenu());
  EXPECT_EQ(Actions(*menu), (QStringList{"打开存档文件夹…", "最近的文件夹", "恢复备份…",
                                         "打开备份文件夹", "与另一个存档比较…", "关于"}));
  EXPECT_EQ(Action(*menu, "openFolder")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  for (const char* name : {"restoreBackup", "openBackupFolder", "compareWith"}) {
    EXPECT_FALSE(Action(*menu, name)->isEnabled()) << name << " without a save";
  }
  ChooseSave("a.osv");
  // Asked for anew, as the first menu was made before a save was chosen.
  menu.reset(w.SafetyMenu());
  for (const char* name : {"restoreBackup", "openBackupFolder", "compareWith"}) {
    EXPECT_TRUE(Action(*menu, name)->isEnabled()) << name;
  }
  // The title and the save list open it with the right button.
  for (QWidget* owner : std::initializer_list<QWidget*>{w.lbMe, w.cbSavedFiles}) {
    EXPECT_EQ(owner->contextMenuPolicy(), Qt::CustomContextMenu);
  }
}

TEST_F(SafetyMenuTest, OpensAFolderRemembersItAndOffersItAgain) {
  const fs::path second = folder.path() / "second";
  fs::create_directories(second);
  WriteFileBytes(second / "b.osv", original);
  TestWindow& w = Open();
  w.folderAnswer = second;
  w.activateWindow();
  // Qt delivers a shortcut only to the active window, so the key press has to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(w.editor().state().folder, second);
  EXPECT_EQ(w.cbSavedFiles->itemText(0), "b.osv");
  ASSERT_EQ(recent.folders(), std::vector<fs::path>{second});

  std::unique_ptr<QMenu> menu(w.SafetyMenu());
  QMenu* recentMenu = menu->findChild<QMenu*>("recentFolders");
  ASSERT_NE(recentMenu, nullptr);
  ASSERT_EQ(Actions(*recentMenu), QStringList{QString::fromStdU16String(second.u16string())});
  // Goes back to the program's own folder, so that the trigger below has a visible effect. This
  // visit must not be remembered either, which the last check relies on.
  ASSERT_TRUE(w.ShowSaves(folder.saveDir()));
  recentMenu->actions().at(0)->trigger();
  EXPECT_EQ(w.editor().state().folder, second);

  // A folder that has gone is left out, and the player is told.
  fs::remove_all(second);
  // Leaves only what building the next menu reports.
  messages.shown.clear();
  menu.reset(w.SafetyMenu());
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_TRUE(messages.last().contains(QString::fromStdU16String(second.u16string())));
  EXPECT_EQ(Actions(*menu->findChild<QMenu*>("recentFolders")), QStringList{"(没有)"})
      << "a folder listed by the program itself, not opened by the player, is not remembered";
}

TEST_F(SafetyMenuTest, ASaveWithoutBackupsIsToldSoAndNoListOpens) {
  TestWindow& w = Open();
  ChooseSave("a.osv");
  std::unique_ptr<QMenu> menu(w.SafetyMenu());
  // Only a guard: should a window open after all, it is closed and the trigger below does not
  // block.
  QTimer::singleShot(0, [] {
    if (QWidget* opened = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a window opened";
      opened->close();
    }
  });
  Action(*menu, "restoreBackup")->trigger();
  EXPECT_EQ(messages.last(), "这个存档还没有备份");
}

// A backup chosen in its window is restored after the question, the main window shows the
// restored values, and the restore's own backup undoes it.
TEST_F(SafetyMenuTest, RestoresABackupFromItsWindowAndUndoesThat) {
  // Done before the window opens, so the save holds 40 and its single backup 11.
  EditElsewhere(40);
  TestWindow& w = Open();
  ChooseSave("a.osv");
  w.cbmyMan->setCurrentIndex(1);
  emit w.cbmyMan->activated(1);
  ASSERT_EQ(w.Text1[0]->text(), "40");

  std::unique_ptr<QMenu> menu(w.SafetyMenu());
  WhenOpen<FrmBackups>([&](FrmBackups& backups) {
    ASSERT_EQ(backups.lstBackups->count(), 1);
    EXPECT_TRUE(backups.lstBackups->item(0)->text().endsWith("艾琳娜 等级 40 → 11"));
    // No row was chosen by the test: the window selects the first backup by itself.
    EXPECT_EQ(backups.txtChanges->toPlainText(), "艾琳娜 等级 40 → 11");
    // Answers the question asked before the restore. That question is then the last message but
    // one, and "已恢复" the last.
    messages.answers = {MessageAnswer::Ok};
    QTest::mouseClick(backups.lbRestore, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.at(messages.shown.size() - 2).text.contains("艾琳娜 等级 40 → 11"));
    EXPECT_EQ(messages.last(), "已恢复");
    // The list now holds the restore's own backup first, which would put the 40 back.
    ASSERT_EQ(backups.lstBackups->count(), 2);
    EXPECT_TRUE(backups.lstBackups->item(0)->text().endsWith("艾琳娜 等级 11 → 40"));
  });
  Action(*menu, "restoreBackup")->trigger();
  // The whole file is compared, not just the level: the restore brings back each byte.
  EXPECT_EQ(folder.Read("a.osv"), original);
  EXPECT_EQ(w.Text1[0]->text(), "11") << "the main window shows what the save now holds";

  menu.reset(w.SafetyMenu());
  WhenOpen<FrmBackups>([&](FrmBackups& backups) {
    // Row 0 is the backup made by the first restore, the one holding 40.
    backups.lstBackups->setCurrentRow(0);
    // Cancelling must leave the file untouched; the same button is then pressed again with Ok.
    messages.answers = {MessageAnswer::Cancel};
    QTest::mouseClick(backups.lbRestore, Qt::LeftButton);
    EXPECT_EQ(folder.Read("a.osv"), original) << "cancelled";
    messages.answers = {MessageAnswer::Ok};
    QTest::mouseClick(backups.lbRestore, Qt::LeftButton);
  });
  Action(*menu, "restoreBackup")->trigger();
  EXPECT_EQ(w.Text1[0]->text(), "40");
  EXPECT_EQ(folder.Read("a.osv")[kElenaLevel], 40);
}

TEST_F(SafetyMenuTest, OpensTheBackupFolderOnceThereIsOne) {
  TestWindow& w = Open();
  ChooseSave("a.osv");
  std::unique_ptr<QMenu> menu(w.SafetyMenu());
  Action(*menu, "openBackupFolder")->trigger();
  // The command is enabled with a save shown even if no backup exists, so it has to answer with a
  // message and open nothing.
  EXPECT_TRUE(openedUrls.isEmpty());
  EXPECT_EQ(messages.last(), "这个存档还没有备份");
  EditElsewhere(40);
  // The same menu as before the edit, so the folder must be looked up when the command runs, not
  // when the menu is built.
  Action(*menu, "openBackupFolder")->trigger();
  ASSERT_EQ(openedUrls.size(), 1);
  EXPECT_EQ(openedUrls[0].toLocalFile(),
            QString::fromStdU16String(BackupFolderOf(folder.saveDir() / "a.osv").u16string()));
}

TEST_F(SafetyMenuTest, ComparesTheShownSaveWithAnotherInItsWindow) {
  // One byte differs from "a.osv", so the comparison has exactly one line to show.
  Bytes other = original;
  other[kElenaLevel] = 12;
  folder.Write("b.osv", other);
  TestWindow& w = Open();
  ChooseSave("a.osv");
  std::unique_ptr<QMenu> menu(w.SafetyMenu());
  w.saveAnswer = folder.saveDir() / "b.osv";
  WhenOpen<FrmComparison>([](FrmComparison& comparison) {
    EXPECT_EQ(comparison.txtChanges->toPlainText(), "艾琳娜 等级 11 → 12");
    EXPECT_EQ(comparison.windowTitle(), "比较");
  });
  Action(*menu, "compareWith")->trigger();

  // A file that is no save is told, and no window opens.
  folder.Write("short.osv", Bytes(10, 0));
  w.saveAnswer = folder.saveDir() / "short.osv";
  // Cleared so that the count below covers this command alone.
  messages.shown.clear();
  Action(*menu, "compareWith")->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
}

}  // namespace
}  // namespace osv::test
