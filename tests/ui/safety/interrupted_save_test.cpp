// Both windows stopped by the system in the middle of a save: this test program runs itself as a
// second process (one save in one window, see DrivenSave) under strace, which fails or kills it
// at each of its writes in turn. The save is then its old bytes or the whole edit, the message
// says which, and the next opening puts back what a killed save left. Also: the save swapped or
// cut under an open window is refused without touching either file.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "driven_save.h"
#include "safety_fixture.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

constexpr int kShown = 3;
constexpr int kAddedItem = 88;  // "[0902]特效药"
constexpr int kMostWrites = 30;
const std::string& kHero = kDrivenHero;
const QString kSaved = QStringLiteral("保存完成");

class DrivenSave : public WindowsTest {};

// One save in one window, or only an opening, as InterruptedWindowSaveTest asks; the messages
// shown go to the report file, one a line. Skipped when run on its own.
TEST_F(DrivenSave, OneSaveInOneWindow) {
  const char* folder = std::getenv(kDriveFolder);
  if (folder == nullptr) GTEST_SKIP() << "run only as a second process of the window save tests";
  fs::remove_all(saveDir());
  fs::create_directory_symlink(folder, saveDir());
  const std::string window = std::getenv(kDriveWindow);
  OpenMain();
  ChooseFile(kHero);
  if (window == "main") {
    ShowCharacter(kShown);
    Retype(main().Text1[0], "1234");
    Retype(main().txtMyName, "AB");
    SaveMain();
  } else if (window == "items") {
    WithItemEditor([&](frmItemEditor& editor) {
      ReplaceFirstNormalItem(editor, kAddedItem);
      Click(editor.lbSave);
    });
  }
  std::ofstream report(std::getenv(kDriveReport), std::ios::binary);
  for (const auto& shown : messages.shown) {
    report << shown.text.toStdString() << "\n";
  }
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InterruptedWindowSaveTest : public WindowsTest {
 public:
  void SetUp() override {
    WindowsTest::SetUp();
#ifdef _WIN32
    GTEST_SKIP() << "needs strace";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "fault injection with strace needs root here";
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing";
#endif
    original = DrivenSaveBytes();
  }

  struct Run {
    int status;
    std::string messages;
  };

  // This program once more, driven to `window`, behind `prefix` (strace, or "" for none).
  Run Drive(const std::string& window, const std::string& prefix) {
    const fs::path report = scratch() / "report.txt";
    fs::remove(report);
    const std::string command = prefix + " " + DrivenSaveCommand(saveDir(), window, report);
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return {status, FileText(report)};
  }

  void Restore() {
    fs::remove_all(saveDir() / "backup");
    WriteSave(kHero, original);
  }

  fs::path Journal() const { return saveDir() / "backup" / (kHero + ".journal"); }

  void StopEachWrite(const std::string& window);

  Bytes original;
};

// Fails or kills each write of one save in `window` in turn (see the file's top).
void InterruptedWindowSaveTest::StopEachWrite(const std::string& window) {
  Restore();
  const Run undisturbed = Drive(window, "");
  ASSERT_EQ(undisturbed.status, 0);
  ASSERT_TRUE(undisturbed.messages.starts_with(kSaved.toStdString())) << undisturbed.messages;
  const Bytes edited = ReadSave(kHero);
  ASSERT_FALSE(SameBytes(edited, original));

  for (const std::string fault : {"error=EIO:when=", "signal=SIGKILL:when="}) {
    for (const std::string repeat : {"", "+"}) {
      if (fault.starts_with("signal") && !repeat.empty()) continue;
      int k = 1;
      for (; k <= kMostWrites; ++k) {
        const std::string how = fault + std::to_string(k) + repeat;
        SCOPED_TRACE(window + ", " + how);
        Restore();
        const Run run =
            Drive(window,
                  UnderStrace("-f -o /dev/null -e trace=pwrite64 -e inject=pwrite64:" + how));
        const bool journalLeft = fs::exists(Journal());
        if (run.messages.starts_with(kSaved.toStdString())) {
          EXPECT_TRUE(SameBytes(ReadSave(kHero), edited));
          break;
        }
        if (fault.starts_with("signal")) {
          EXPECT_EQ(run.status, 137);
        } else {
          // The critical message names the cause and says what became of the save.
          EXPECT_EQ(run.status, 0);
          EXPECT_NE(run.messages.find("磁盘读写错误"), std::string::npos) << run.messages;
          if (run.messages.find("可能只写入了一部分") != std::string::npos) {
            EXPECT_EQ(repeat, "+");
            EXPECT_TRUE(journalLeft);
            EXPECT_NE(run.messages.find("backup/hero.osv.journal"), std::string::npos)
                << run.messages;
          } else {
            EXPECT_NE(run.messages.find("存档没有被修改"), std::string::npos) << run.messages;
            EXPECT_TRUE(SameBytes(ReadSave(kHero), original));
          }
        }
        // The next opening, in the main window, tells the player what it put back.
        const Run next = Drive("open", "");
        EXPECT_EQ(journalLeft,
                  next.messages.find("已把它恢复为那次保存之前的内容") != std::string::npos)
            << next.messages;
        EXPECT_TRUE(SameBytes(ReadSave(kHero), original));
        EXPECT_FALSE(fs::exists(Journal()));
      }
      EXPECT_LT(k, kMostWrites) << window << ", " << fault << "K" << repeat
                                << ": never got past the writes";
      std::printf("%s window, %sK%s: K = 1 to %d stopped the save, K = %d is past its writes\n",
                  window.c_str(), fault.c_str(), repeat.c_str(), k - 1, k);
    }
  }
}

TEST_F(InterruptedWindowSaveTest, EachWriteOfTheMainWindowFailingOrKilledLeavesOldOrWhole) {
  StopEachWrite("main");
}

TEST_F(InterruptedWindowSaveTest, EachWriteOfTheItemEditorFailingOrKilledLeavesOldOrWhole) {
  StopEachWrite("items");
}

// The item editor holds the save open from its loading to its closing; the game may swap or
// resize the file meanwhile. (The main window opens the file anew for each save.)
TEST_F(InterruptedWindowSaveTest, ASaveSwappedOrResizedUnderTheItemEditorIsRefused) {
  const Bytes game = SyntheticSave(8192, 62);
  const fs::path kept = scratch() / "old.osv";
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    const char* cause;
  };
  const Case cases[] = {
      {"replaced by rename, the old file kept by another link",
       [&] {
         fs::create_hard_link(savePathOf(kHero), kept);
         WriteSave("new.osv", game);
         fs::rename(savePathOf("new.osv"), savePathOf(kHero));
       },
       "文件在打开后被删除或替换了"},
      {"replaced by rename",
       [&] {
         WriteSave("new.osv", game);
         fs::rename(savePathOf("new.osv"), savePathOf(kHero));
       },
       "文件在打开后被删除或替换了"},
      {"cut", [&] { fs::resize_file(savePathOf(kHero), 7000); }, "文件在打开后被截短了"},
      {"extended", [&] { fs::resize_file(savePathOf(kHero), 9000); },
       "文件在打开后被其他程序改变了长度"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    fs::remove(kept);
    OpenMain();
    ChooseFile(kHero);
    std::map<fs::path, Bytes> files;
    const std::size_t from = shownCount();
    ASSERT_TRUE(WithItemEditor([&](frmItemEditor& editor) {
      ReplaceFirstNormalItem(editor, kAddedItem);
      c.meanwhile();
      for (const fs::path& path : {savePathOf(kHero), kept}) {
        if (fs::exists(path)) files[path] = ReadFileBytes(path);
      }
      Click(editor.lbSave);
    }));
    EXPECT_TRUE(ShownFailure(from, kHero, QString::fromUtf8(c.cause)));
    for (const auto& [path, bytes] : files) {
      EXPECT_TRUE(SameBytes(ReadFileBytes(path), bytes)) << path;
    }
    EXPECT_FALSE(fs::exists(saveDir() / "backup")) << "a refused save made a backup";
    CloseMain();
  }
}

}  // namespace
}  // namespace osv::test
