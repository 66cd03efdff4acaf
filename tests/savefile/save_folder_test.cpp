// Which files of the save folder a player is offered.
#include "savefile/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testsupport/gtest_support.h"

namespace osv {
namespace {

class SaveFolderTest : public test::TempDirTest {};

TEST_F(SaveFolderTest, ListsOrdinaryOsvFilesOnly) {
  const test::Bytes save = test::SyntheticSave(1);
  for (const char* name : {"a.osv", "B.OSV", "c.Osv", "notes.txt", "d.osv.bak", ".hidden.osv"}) {
    WriteSave(save, name);
  }
  std::filesystem::create_directory(dir() / "folder.osv");
  std::filesystem::create_directory(dir() / "backup");
  test::WriteFileBytes(dir() / "backup" / "a.osv.20260101-000000.bak", save);

  std::vector<std::string> listed;
  for (const auto& name : ListSaveFiles(dir())) listed.push_back(name.string());
  std::sort(listed.begin(), listed.end());  // the system's order is its own
  EXPECT_EQ(listed, (std::vector<std::string>{"B.OSV", "a.osv", "c.Osv"}));
}

TEST_F(SaveFolderTest, AMissingFolderOrAFileInsteadOfOneListsNothing) {
  EXPECT_TRUE(ListSaveFiles(dir() / "missing").empty());
  WriteSave(test::SyntheticSave(2), "plain");
  EXPECT_TRUE(ListSaveFiles(dir() / "plain").empty());
}

}  // namespace
}  // namespace osv
