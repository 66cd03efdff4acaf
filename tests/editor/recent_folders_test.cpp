// The folders a player opened, remembered between runs, and the folder a start lists.
#include "editor/recent_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"

namespace osv::editor {
namespace {

namespace fs = std::filesystem;

class RecentFoldersTest : public test::TempDirTest {
 protected:
  // Creating a folder that already exists is no error, so a test may call this again for the same
  // name, as with f5 below.
  fs::path Folder(const std::string& name) const {
    fs::create_directories(dir() / name);
    return dir() / name;
  }
  // Lies in a folder the list has to make for itself: only the test that blocks the file creates
  // "own" beforehand.
  fs::path File() const { return dir() / "own" / "recent-folders.txt"; }
};

TEST_F(RecentFoldersTest, KeepsTheLastEightOnceEachMostRecentFirstAcrossRuns) {
  RecentFolders recent(File());
  EXPECT_TRUE(recent.folders().empty());
  // Ten folders for eight places: f0 and f1, the oldest, fall out, and f9 down to f2 stay.
  for (int i = 0; i < 10; ++i) {
    std::string name(1, 'f');  // not "f" + ...: GCC 12's -Wrestrict misreads that copy
    name += std::to_string(i);
    EXPECT_TRUE(recent.Remember(Folder(name)).notices.empty());
  }
  // The empty last part adds a trailing separator. Were the two spellings taken as different
  // folders, f5 would stand twice and push f2 out.
  EXPECT_TRUE(recent.Remember(Folder("f5") / "").notices.empty());  // the same folder
  const std::vector<fs::path> expected{dir() / "f5", dir() / "f9", dir() / "f8", dir() / "f7",
                                       dir() / "f6", dir() / "f4", dir() / "f3", dir() / "f2"};
  EXPECT_EQ(recent.folders(), expected);
  EXPECT_EQ(RecentFolders(File()).folders(), expected) << "the next run";
}

TEST_F(RecentFoldersTest, LeavesOutAGoneFolderWithAMessageNamingIt) {
  RecentFolders recent(File());
  recent.Remember(Folder("kept"));
  recent.Remember(Folder("存档二"));
  // fs::remove deletes a folder only when it is empty, as this one is.
  fs::remove(dir() / "存档二");
  const Outcome outcome = recent.LeaveOutGone();
  ASSERT_EQ(outcome.notices.size(), 1u);
  EXPECT_NE(outcome.notices[0].text.find(PathText(dir() / "存档二")), std::string::npos);
  EXPECT_EQ(recent.folders(), std::vector<fs::path>{dir() / "kept"});
  // The shortened list is stored too, so the next run does not start with the gone folder.
  EXPECT_EQ(RecentFolders(File()).folders(), std::vector<fs::path>{dir() / "kept"});
  EXPECT_TRUE(recent.LeaveOutGone().notices.empty());
}

TEST_F(RecentFoldersTest, AListThatCannotBeStoredIsToldAndKeptForTheRun) {
  Folder("own");
  fs::create_directories(File());  // a folder where the file would go
  RecentFolders recent(File());
  const Outcome outcome = recent.Remember(Folder("a"));
  ASSERT_EQ(outcome.notices.size(), 1u);
  EXPECT_NE(outcome.notices[0].text.find("最近的文件夹"), std::string::npos);
  EXPECT_EQ(recent.folders(), std::vector<fs::path>{dir() / "a"});
}

TEST_F(RecentFoldersTest, AStartListsTheSaveFolderBesideTheProgramThenTheLastOpened) {
  const fs::path program = Folder("program");
  RecentFolders recent(File());
  EXPECT_EQ(StartFolder(program, recent), fs::path()) << "the player's own";
  recent.Remember(Folder("last"));
  EXPECT_EQ(StartFolder(program, recent), dir() / "last");
  fs::remove(dir() / "last");
  EXPECT_EQ(StartFolder(program, recent), fs::path()) << "a gone folder is not listed";
  Folder("program/save");
  // "last" exists again and heads the list, yet the save folder beside the program wins.
  recent.Remember(Folder("last"));
  EXPECT_EQ(StartFolder(program, recent), program / "save");
}

}  // namespace
}  // namespace osv::editor
