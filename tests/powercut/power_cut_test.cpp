// osvtool's saves with the power cut at every point (power_cut_check.h): the first save in a
// folder, a later one, and one whose write fails and is rolled back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "power_cut_check.h"
#include "savefile/layout.h"
#include "testsupport/gtest_support.h"

namespace osv::test {
namespace {

namespace fs = std::filesystem;

struct SaveCase {
  const char* name;
  Bytes save;
  std::vector<std::string> args;  // after "osvtool"; "SAVE" stands for the save's path
  bool laterSave;                 // an older backup is there already
};

// The shortest save the layout takes, so that its last region ends at the file's end.
Bytes ShortestSave() {
  return SyntheticSave(static_cast<std::size_t>(layout::kMinimumFileSize), 27);
}

// Six normal items and two special ones, so that every list write has entries to place.
Bytes SaveWithItems() {
  Bytes save = SyntheticSave(8192, 28);
  for (int i = 0; i < 6; ++i) Put(save, layout::kNormalItemSlots.offset + 2 * i, Bytes{0x01, 0x09});
  Put(save, layout::kNormalItemSlots.offset + 12, Bytes{0x00, 0x00});
  Put(save, layout::kSpecialItemSlots.offset, Bytes{0x18, 0x19, 0x00});
  return save;
}

std::vector<SaveCase> Cases() {
  return {
      {"set",
       ShortestSave(),
       {"set", "SAVE", "--name", "张三", "--money", "1234", "--party", "1,2,3", "--character", "1",
        "--level", "99"},
       false},
      {"items", SaveWithItems(), {"items", "SAVE", "--add", "[0904]", "--remove", "[0901]"}, false},
      {"apply", SaveWithItems(), {"apply", "SAVE", "EDITS"}, false},
      {"set, a later save", ShortestSave(), {"set", "SAVE", "--money", "5"}, true},
  };
}

class PowerCutTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (const std::string why = WhyNoRecording(); !why.empty()) GTEST_SKIP() << why;
    fs::create_directory(root());
    const std::string json =
        R"({"money": 77, "party": [4, 5], "items": {"normal": ["[0902]"]}, "name": "李四"})";
    WriteFileBytes(dir() / "edits.json", Bytes(json.begin(), json.end()));
  }

  fs::path root() const { return dir() / "save"; }

  void Prepare(const SaveCase& c) {
    WriteFolderTree(root(), {{"test.osv", c.save}});
    if (c.laterSave) {
      WriteFolderTree(root(), {{"test.osv", c.save},
                               {"backup", std::nullopt},
                               {"backup/test.osv.20000101-000000.bak", c.save}});
    }
  }

  std::string Command(const SaveCase& c) const {
    std::string command = "'" OSVTOOL_PATH "'";
    for (std::string arg : c.args) {
      if (arg == "SAVE") arg = (root() / "test.osv").string();
      if (arg == "EDITS") arg = (dir() / "edits.json").string();
      command += " '" + arg + "'";
    }
    return command + " >'" + (dir() / "run.txt").string() + "' 2>&1";
  }

  std::string RunOutput() const {
    const Bytes text = ReadFileBytes(dir() / "run.txt");
    return std::string(text.begin(), text.end());
  }

  PowerCutCheck Check() const { return PowerCutCheck(OSVTOOL_PATH, root(), "test.osv", dir()); }

  void Expect(const std::string& name, const CutReport& report) {
    std::printf("%s", report.Summary(name).c_str());
    RecordProperty(name, report.Summary(name));
    EXPECT_EQ(report.strict.failed, 0) << name;
    EXPECT_EQ(report.ordered.failed, 0) << name;
    for (const std::string& fault : report.faults) ADD_FAILURE() << name << ": " << fault;
    // The cuts reached the saves' own writes, and openings that put a save back.
    EXPECT_GT(report.strict.recoveryStates, 1) << name;
    EXPECT_GT(report.ordered.recoveryStates, 1) << name;
  }
};

TEST_F(PowerCutTest, EveryCutOfASaveLeavesTheOldSaveOrTheWholeEdit) {
  for (const SaveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    const CutReport report = Check().Run(Command(c));
    EXPECT_EQ(report.status, 0) << RunOutput();
    EXPECT_NE(ReadFileBytes(root() / "test.osv"), c.save) << "the run changed nothing";
    Expect(c.name, report);
  }
}

// A save whose second write into the file fails puts the first back and removes its journal;
// those steps must last as well.
TEST_F(PowerCutTest, EveryCutOfARolledBackSaveLeavesTheOldSave) {
  for (const SaveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    const PowerCutCheck check = Check();
    int nth = 0;  // which pwrite64 of the run, counting from 1
    int intoSave = 0;
    for (const SystemCall& call : check.Record(Command(c), "")) {
      if (call.name != "pwrite64") continue;
      ++nth;
      if (fs::path(DescriptorPath(call.args.at(0))) == root() / "test.osv" && ++intoSave == 2) {
        break;
      }
    }
    if (intoSave < 2) continue;  // one write only: nothing to roll back
    Prepare(c);
    const CutReport report =
        check.Run(Command(c), "-e inject=pwrite64:error=EIO:when=" + std::to_string(nth));
    EXPECT_EQ(report.status, 2) << RunOutput();
    EXPECT_EQ(ReadFileBytes(root() / "test.osv"), c.save);
    Expect(std::string(c.name) + ", rolled back", report);
  }
}

}  // namespace
}  // namespace osv::test
