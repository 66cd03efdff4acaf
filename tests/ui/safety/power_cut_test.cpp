// Both windows' saves with the power cut at every point (tests/powercut/power_cut_check.h): the
// save runs in a second process of this program (driven_save.h), recorded by strace, and each
// state a cut leaves is opened by osvtool.
#include <gtest/gtest.h>

#include <cstdio>

#include "driven_save.h"
#include "power_cut_check.h"
#include "safety_fixture.h"
#include "ui/main/frm_main.h"

namespace osv::test {
namespace {

class WindowPowerCutTest : public WindowsTest {
 public:
  void SetUp() override {
    WindowsTest::SetUp();
    if (const std::string why = WhyNoRecording(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(WindowPowerCutTest, EveryCutOfAWindowsFirstSaveLeavesTheOldSaveOrTheWholeEdit) {
  for (const std::string window : {"main", "items"}) {
    SCOPED_TRACE(window);
    fs::remove_all(saveDir() / "backup");
    WriteSave(kDrivenHero, DrivenSaveBytes());
    const fs::path report = scratch() / "report.txt";
    const PowerCutCheck check(OSVTOOL_PATH, saveDir(), kDrivenHero, scratch());
    const CutReport cuts = check.Run(DrivenSaveCommand(saveDir(), window, report));
    EXPECT_EQ(cuts.status, 0);
    EXPECT_NE(ReadSave(kDrivenHero), DrivenSaveBytes()) << "the window saved nothing";
    const std::string name = window + " window";
    std::printf("%s", cuts.Summary(name).c_str());
    RecordProperty(name, cuts.Summary(name));
    EXPECT_EQ(cuts.strict.failed, 0);
    EXPECT_EQ(cuts.ordered.failed, 0);
    for (const std::string& fault : cuts.faults) ADD_FAILURE() << name << ": " << fault;
    EXPECT_GT(cuts.strict.recoveryStates, 1);
  }
}

}  // namespace
}  // namespace osv::test
