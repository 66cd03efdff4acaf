// Which folder the editor lists, and which files of it a player is offered.
#include "savefile/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "testsupport/gtest_support.h"

namespace osv {
namespace {

// Runs ListSaveFiles, StartSaveFolder and LocateSaves against real folders and files and compares
// what they return. A test first builds the tree it needs under the fixture's dir(), then makes
// its call and checks the result. Listing gives bare file names, while the other two give a
// SaveLocation, whose empty problem means success. What decides a case is a file's name, kind or
// place, so the bytes of the saves are never compared.
class SaveFolderTest : public test::TempDirTest {};

TEST_F(SaveFolderTest, ListsOrdinaryOsvFilesOnly) {
  const test::Bytes save = test::SyntheticSave(1);
  // The suffix counts in either case, but it has to be the last one: d.osv.bak contains .osv and
  // still stays out. The leading dot hides .hidden.osv although its suffix fits.
  for (const char* name : {"a.osv", "B.OSV", "c.Osv", "notes.txt", "d.osv.bak", ".hidden.osv"}) {
    WriteSave(save, name);
  }
#ifdef _WIN32
  // Windows hides a file by its attributes rather than by its name.
  for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    // The number keeps the two names apart, and the ordinary .osv suffix leaves the attribute as
    // the one reason to skip the file.
    const auto path = WriteSave(save, "attribute" + std::to_string(attribute) + ".osv");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attribute));
  }
#endif
  // A matching suffix is not enough, since a folder can carry it too. The copy in backup shows
  // that the listing does not descend.
  std::filesystem::create_directory(dir() / "folder.osv");
  std::filesystem::create_directory(dir() / "backup");
  test::WriteFileBytes(dir() / "backup" / "a.osv.20260101-000000.bak", save);

  std::vector<std::string> listed;
  for (const auto& name : ListSaveFiles(dir())) listed.push_back(name.string());
  std::sort(listed.begin(), listed.end());  // the system's order is its own
  EXPECT_EQ(listed, (std::vector<std::string>{"B.OSV", "a.osv", "c.Osv"}));
}

// A player's folders may lie deep: beyond 260 characters the Windows C library's listing gives
// up, the system's own does not (given the path's \\?\ form, as the Windows editor gives it).
TEST_F(SaveFolderTest, AFolderBeyondMaxPathIsListedAndCanBeGiven) {
#ifdef _WIN32
  std::filesystem::path deep = L"\\\\?\\" + std::filesystem::absolute(dir()).native();
#else
  std::filesystem::path deep = dir();
#endif
  for (int level = 0; level < 12; ++level) {
    // A level adds at least 24 UTF-16 units with its separator, so twelve give 290 before dir() is
    // counted, while a single name stays well below the usual limit of 255.
    deep /= PathFromUtf8("第" + std::to_string(level) + "层的存档文件夹-a-folder-name");
    std::error_code error;
    std::filesystem::create_directory(deep, error);
    ASSERT_FALSE(error) << error.message();
  }
  ASSERT_GT(deep.native().size(), 300u);
  test::WriteFileBytes(deep / PathFromUtf8("存档.osv"), test::SyntheticSave(3));

  const std::vector<std::filesystem::path> listed = ListSaveFiles(deep);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front(), PathFromUtf8("存档.osv"));
  const SaveLocation given = LocateSaves(deep);
  EXPECT_EQ(given.problem, "");
  EXPECT_EQ(given.folder, deep);
}

TEST_F(SaveFolderTest, AMissingFolderOrAFileInsteadOfOneListsNothing) {
  EXPECT_TRUE(ListSaveFiles(dir() / "missing").empty());
  WriteSave(test::SyntheticSave(2), "plain");
  EXPECT_TRUE(ListSaveFiles(dir() / "plain").empty());
}

TEST_F(SaveFolderTest, StartsOnTheFolderBesideTheProgramElseOnThePlayersOwnMadeOnFirstStart) {
  const auto program = dir() / "program";
  const auto own = dir() / "home" / ".local" / "share" / "osvedit";
  std::filesystem::create_directories(program);

  // Neither program/save nor any part of own exists yet, so the call has to make the whole chain
  // from home down to save.
  const SaveLocation installed = StartSaveFolder(program, own);
  EXPECT_EQ(installed.folder, own / "save");
  EXPECT_TRUE(std::filesystem::is_directory(own / "save"));
  EXPECT_EQ(installed.problem, "");
  EXPECT_EQ(StartSaveFolder(program, own).folder, own / "save");  // a second start finds it

  std::filesystem::create_directory(program / "save");
  // The second argument is a fresh path, so anything made there by mistake would show.
  const SaveLocation portable = StartSaveFolder(program, dir() / "elsewhere");
  EXPECT_EQ(portable.folder, program / "save");
  EXPECT_FALSE(std::filesystem::exists(dir() / "elsewhere"));  // nothing made when portable
}

TEST_F(SaveFolderTest, AFolderThatCannotBeMadeIsNamedInTheProblem) {
  WriteSave(test::SyntheticSave(1), "plain");  // a file where the data folder should be
  const SaveLocation start = StartSaveFolder(dir() / "program", dir() / "plain");
  // The folder that was wanted is still returned when it could not be made; the problem text is
  // what tells failure from success.
  EXPECT_EQ(start.folder, dir() / "plain" / "save");
  EXPECT_NE(start.problem.find("无法创建存档文件夹"), std::string::npos) << start.problem;
  EXPECT_NE(start.problem.find(PathText(dir() / "plain" / "save")), std::string::npos);
  // The cause in words on every system, not a bare number.
  EXPECT_EQ(start.problem.find("系统错误"), std::string::npos) << start.problem;
}

TEST_F(SaveFolderTest, LocatesAFolderOrASaveFileAndRefusesEverythingElse) {
  const test::Bytes save = test::SyntheticSave(1);
  std::filesystem::create_directory(dir() / "saves");
  WriteSave(save, "saves/a.osv");
  WriteSave(save, "saves/B.OSV");
  WriteSave(save, "saves/.hidden.osv");
  WriteSave(save, "saves/notes.txt");
  std::filesystem::create_directory(dir() / "saves" / "folder.osv");
#ifndef _WIN32
  // Windows lets only privileged programs make symbolic links.
  std::filesystem::create_symlink(dir() / "loop", dir() / "loop");
#endif

  // An accepted path has an empty problem, and a refused one leaves folder and file empty. A
  // hidden save is refused even when given by name, just as the listing skips it. A path that runs
  // through a file counts as not found, but a link to itself is a read error.
  const struct {
    std::filesystem::path given;
    std::filesystem::path folder;
    std::filesystem::path file;
    std::string problem;  // a part of the message
  } cases[] = {
      {dir() / "saves", dir() / "saves", "", ""},
      {dir() / "saves" / "a.osv", dir() / "saves", "a.osv", ""},
      {dir() / "saves" / "B.OSV", dir() / "saves", "B.OSV", ""},
      {dir() / "saves" / "folder.osv", dir() / "saves" / "folder.osv", "", ""},
      {dir() / "saves" / "notes.txt", "", "", "既不是文件夹, 也不是.osv存档文件"},
      {dir() / "saves" / ".hidden.osv", "", "", "既不是文件夹, 也不是.osv存档文件"},
      {dir() / "saves" / "missing.osv", "", "", "找不到"},
      {dir() / "saves" / "a.osv" / "x.osv", "", "", "找不到"},
#ifndef _WIN32
      {dir() / "loop", "", "", "无法读取"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.string());
    const SaveLocation location = LocateSaves(c.given);
    EXPECT_EQ(location.folder, c.folder);
    EXPECT_EQ(location.file, c.file);
    if (c.problem.empty()) {
      EXPECT_EQ(location.problem, "");
    } else {
      EXPECT_NE(location.problem.find(c.problem), std::string::npos) << location.problem;
      EXPECT_NE(location.problem.find(PathText(c.given)), std::string::npos) << location.problem;
    }
  }
}

TEST_F(SaveFolderTest, ARelativePathCountsFromTheCurrentFolder) {
  WriteSave(test::SyntheticSave(1), "a.osv");
  // The current folder belongs to the whole process, so it is put back before the checks, ahead of
  // later tests and the removal of dir().
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir());
  const SaveLocation location = LocateSaves("a.osv");
  std::filesystem::current_path(before);
  // Compared as the same folder on disk, not as text, because the system may report the current
  // folder with its links resolved.
  EXPECT_TRUE(std::filesystem::equivalent(location.folder, dir())) << location.folder;
  EXPECT_EQ(location.file, "a.osv");
}

}  // namespace
}  // namespace osv
