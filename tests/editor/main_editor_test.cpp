#include "editor/main_editor.h"

#include <gtest/gtest.h>

#include "testsupport/gtest_support.h"
#include "testsupport/save_bytes.h"

// The main window's editor where the behaviour table cannot reach: saves cut short mid-write,
// which only the desktop's test support can make.
namespace osv::editor {
namespace {

class MainEditorTest : public test::TempDirTest {};

// As on every opening of a save, in every frontend over the editor: what a save cut short left is
// put back before anything is shown, and the player is told.
TEST_F(MainEditorTest, ChoosingASaveThatWasCutShortPutsItBackAndTellsSo) {
  const test::SaveBytes before = test::SaveBytes(22).money(77).name("Ann\0");
  const auto path = WriteSave(before.bytes, "a.osv");
  test::InterruptSave(path);
  ASSERT_NE(test::ReadFileBytes(path), before.bytes);
  SaveRun run;
  MainEditor editor(run, dir());
  const Outcome chosen = editor.ChooseSave(0);
  ASSERT_EQ(chosen.notices.size(), 1u);
  EXPECT_EQ(chosen.notices[0].icon, Icon::Information);
  EXPECT_NE(chosen.notices[0].text.find("a.osv"), std::string::npos) << chosen.notices[0].text;
  EXPECT_EQ(test::ReadFileBytes(path), before.bytes);
  EXPECT_EQ(editor.state().money, "77");
  EXPECT_EQ(editor.state().heroName, "Ann");
}

}  // namespace
}  // namespace osv::editor
