// Every fault of the file system that a save can meet, at every step of both windows: it gives a
// clear message with the critical icon, changes no byte of the save, and leaves the windows
// usable, so that the next correct operation works and goes to the right file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <set>
#include <string>

#include "safety_fixture.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

const std::string kHero = "hero.osv";    // the save the fault strikes
const std::string kSpare = "spare.osv";  // the save shown before, for a failed choice
// Two pages of kPage bytes, so punching out the second one leaves the first page intact.
constexpr std::size_t kSaveSize = 8192;
constexpr int kShown = 3;
constexpr int kOther = 7;
constexpr int kAddedItem = 88;  // "[0902]特效药"
constexpr std::size_t kPage = 4096;
// Room for both saves and their backups, yet small enough to fill up quickly.
constexpr std::size_t kTmpfsSize = 256 * 1024;
const QString kSaved = QStringLiteral("保存完成");

// The values index both kStepNames and Fault::steps, so all three must keep the same order.
// kStepCount is the array size and not a step.
enum Step { kChoose, kShow, kSaveMain, kOpenItems, kSaveItems, kStepCount };
constexpr const char* kStepNames[kStepCount] = {"Choose", "ShowCharacter", "SaveMain",
                                                "OpenItemEditor", "SaveItemEditor"};

// kNotApplicable keeps the pair of fault and step out of the generated tests; the other two decide
// whether a failure message is expected.
enum class Outcome { kNotApplicable, kWorks, kFails };
// The cause is a pattern, so "短|不足" accepts either wording. A default-made Expect stands for a
// step that is not tested.
struct Expect {
  Outcome outcome = Outcome::kNotApplicable;
  const char* cause = "";  // a pattern the message must match
};
constexpr Expect Works() { return {Outcome::kWorks, ""}; }
constexpr Expect Fails(const char* cause) { return {Outcome::kFails, cause}; }
constexpr Expect NotApplicable() { return {}; }

class FaultTest;
using Hook = std::function<std::string(FaultTest&)>;  // "" once made, else why it cannot be
using Undo = std::function<void(FaultTest&)>;

// When the test gives up root: before the main window opens, or right after the fault is injected.
// Root bypasses ordinary permission bits, so a fault made only of those needs it.
enum class ActAsUser { kNever, kFromTheWindow, kFromTheFault };

// The hooks run in the order beforeSaves, afterSaves, beforeWindow, inject, lift, restore. The
// path of the save is compared between lift and restore, so lift must not repair the save itself;
// that is the work of restore. A null hook is skipped.
struct Fault {
  const char* name;
  std::array<Expect, kStepCount> steps;
  Hook inject;                  // after the step's preparation, just before the step
  Undo lift = nullptr;          // takes the fault away, leaving the save as the fault left it
  Undo restore = nullptr;       // puts the save back as it was
  Hook beforeSaves = nullptr;   // before the saves are written (mounts)
  Hook afterSaves = nullptr;    // before anything reads them
  Hook beforeWindow = nullptr;  // before the main window lists the folder
  ActAsUser user = ActAsUser::kNever;
  // The fault strikes after a save has already succeeded, when no backup guards the next one.
  bool afterFirstSave = false;
};

// Holds an index into Faults() and not a copy, which keeps the parameter small and lets the test
// names be looked up from it.
struct FaultParam {
  std::size_t fault;
  Step step;
};

const std::vector<Fault>& Faults();

// GoogleTest finds this by argument-dependent lookup and prints the fault and step by name instead
// of the raw bytes of the parameter.
void PrintTo(const FaultParam& param, std::ostream* out) {
  *out << Faults()[param.fault].name << " at " << kStepNames[param.step];
}

class FaultTest : public WindowsTest, public ::testing::WithParamInterface<FaultParam> {
 public:
  fs::path hero() const { return savePathOf(kHero); }
  fs::path movedSaveDir() const { return programDir() / "save.moved"; }
  void RestoreHero() { WriteFileBytes(hero(), heroBytes); }

  // Both are read back from disk after the afterSaves hook and before the fault, so they are the
  // reference for every later comparison.
  Bytes heroBytes;
  Bytes spareBytes;
};

// The two saves use different seeds, so a write that lands in the wrong file shows up in the
// comparison.
Bytes RandomSave(std::uint32_t seed) {
  return ItemEditorNormalised(MainWindowNormalised(SyntheticSave(kSaveSize, seed)));
}

// Returns the first reason that is not empty. Both arguments are evaluated before the call, so the
// second action runs even when the first one failed.
std::string Both(std::string first, const std::string& second) {
  return first.empty() ? second : first;
}

// The table is a function-local static, built once on the first call. The lambdas above it are the
// parts that several faults share.
const std::vector<Fault>& Faults() {
  const auto removeSave = [](FaultTest& t) {
    fs::remove(t.hero());
    return std::string();
  };
  const auto restoreHero = [](FaultTest& t) { t.RestoreHero(); };
  const auto truncateTo = [](std::uintmax_t size) {
    // The size is captured by value, because the hook is kept in the static table long after
    // truncateTo has returned.
    return [size](FaultTest& t) {
      fs::resize_file(t.hero(), size);
      return std::string();
    };
  };
  // Used as beforeSaves, because a mount hides whatever the folder held before. The unmount is
  // deferred only when the mount succeeded.
  const auto mountTmpfs = [](FaultTest& t) {
    const std::string why = MountTmpfs(t.saveDir(), kTmpfsSize);
    if (why.empty()) t.Defer([&t] { Unmount(t.saveDir()); });
    return why;
  };
  const auto fillUp = [](FaultTest& t) { return FillUp(t.saveDir(), "filler"); };
  // Frees the space again by removing the same file that fillUp made, so the two names must match.
  const auto emptyFiller = [](FaultTest& t) { fs::remove(t.saveDir() / "filler"); };
  // Choosing, showing and opening the editor only read the save, so they must still work; just the
  // two saving steps fail.
  const std::array<Expect, kStepCount> readOnly{Works(), Works(), Fails("只读"), Works(),
                                                Fails("只读")};
  const auto noWriteBit = [](FaultTest& t) {
    // Replaces all permission bits, leaving read access for everyone and write access for nobody.
    fs::permissions(t.hero(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return std::string();
  };
  const auto writeBitBack = [](FaultTest& t) {
    fs::permissions(t.hero(), fs::perms::owner_write, fs::perm_options::add);
  };
  const std::array<Expect, kStepCount> diskFull{Works(), Works(), Fails("空间不足"), Works(),
                                                Fails("空间不足")};

  // clang-format off
  static const std::vector<Fault> faults = {
      {"VanishedAfterListing",
       {Fails("不存在"), Fails("不存在"), Fails("不存在"), Fails("不存在"), Fails("删除")},
       removeSave, nullptr, restoreHero, nullptr, nullptr, nullptr, ActAsUser::kNever, true},
      {"TruncatedWithinTheItems",
       {Fails("不足"), Fails("不足"), Fails("不足"), Fails("不足"), Fails("短|不足")},
       truncateTo(5825), nullptr, restoreHero, nullptr, nullptr, nullptr, ActAsUser::kNever, true},
      {"TruncatedByOneByte",
       {Fails("不足"), Fails("不足"), Fails("不足"), Fails("不足"), Fails("短|不足")},
       truncateTo(6677), nullptr, restoreHero, nullptr, nullptr, nullptr, ActAsUser::kNever, true},
      {"ReplacedByAFolder",
       {Fails("文件夹"), Fails("文件夹"), Fails("文件夹"), Fails("文件夹"), Fails("文件夹|删除")},
       [](FaultTest& t) {
         fs::remove(t.hero());
         // A folder takes over the exact path of the save, so the name still exists but cannot be
         // read as a file.
         fs::create_directory(t.hero());
         return std::string();
       },
       nullptr,
       [](FaultTest& t) {
         // fs::remove deletes a folder only when it is empty, so anything left inside makes this
         // throw before the save is put back.
         fs::remove(t.hero());
         t.RestoreHero();
       },
       nullptr, nullptr, nullptr, ActAsUser::kNever, true},
      {"ReadOnlyByImmutableAttribute", readOnly, nullptr,
       [](FaultTest& t) { SetImmutable(t.hero(), false); }, nullptr, nullptr, nullptr,
       [](FaultTest& t) {
         const std::string why = SetImmutable(t.hero(), true);
         // Deferred as well as lifted, because a test that ends early never reaches lift, and
         // Linux does not let even root delete an immutable file.
         if (why.empty()) t.Defer([&t] { SetImmutable(t.hero(), false); });
         return why;
       }},
      {"ReadOnlyByMount", readOnly, nullptr, [](FaultTest& t) { Unmount(t.saveDir()); }, nullptr,
       nullptr, nullptr,
       [](FaultTest& t) {
         // The mount covers the whole folder, so a backup inside it could not be written either.
         const std::string why = MountReadOnlyBind(t.saveDir());
         if (why.empty()) t.Defer([&t] { Unmount(t.saveDir()); });
         return why;
       }},
      {"ReadOnlyByPermissionsForAnOrdinaryUser", readOnly, nullptr, nullptr, writeBitBack,
       nullptr, nullptr,
       [noWriteBit](FaultTest& t) {
         noWriteBit(t);
         fs::permissions(t.saveDir(), fs::perms::all);  // backups can still be made
         return std::string();
       },
       ActAsUser::kFromTheWindow},
      // No write bit is the player's "keep this save", which root (in containers, on handhelds)
      // would otherwise pass.
      {"ReadOnlyByPermissionsForRoot", readOnly, nullptr, nullptr, writeBitBack, nullptr,
       nullptr, noWriteBit},
      // The item editor holds the file itself, so what becomes of its folder does not reach it.
      {"SaveFolderMoved",
       {Fails("不存在"), Fails("不存在"), Fails("不存在"), Fails("不存在"), NotApplicable()},
       [](FaultTest& t) {
         // There is no lift here, so the old path is compared while the folder is still away; a
         // step that recreated the save there would be noticed.
         fs::rename(t.saveDir(), t.movedSaveDir());
         return std::string();
       },
       nullptr, [](FaultTest& t) { fs::rename(t.movedSaveDir(), t.saveDir()); }},
      {"SaveFolderUnreadable",
       {Fails("权限"), Fails("权限"), Fails("权限"), Fails("权限"), NotApplicable()},
       [](FaultTest& t) {
         // This alone would not stop root, hence kFromTheFault: the folder is listed with full
         // rights, and the rights are dropped once it is closed.
         fs::permissions(t.saveDir(), fs::perms::none);
         return std::string();
       },
       [](FaultTest& t) {
         fs::permissions(t.saveDir(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
       },
       nullptr, nullptr, nullptr, nullptr, ActAsUser::kFromTheFault},
      {"DiskFullForTheBackup", diskFull, fillUp, emptyFiller, nullptr, mountTmpfs},
      // The backup goes elsewhere and succeeds; the save itself lies over a hole, so writing it in
      // place needs space that the full disk no longer has.
      {"DiskFullForTheSaveItself", diskFull, fillUp, emptyFiller, nullptr,
       [mountTmpfs](FaultTest& t) {
         const std::string why = mountTmpfs(t);
         if (!why.empty()) return why;
         fs::create_directories(t.scratch() / "backup");
         // An empty folder to serve as the mount point; the backups then land outside the full
         // tmpfs.
         fs::create_directory(t.saveDir() / "backup");
         // Bound, not linked: a backup folder that is a link is refused.
         const std::string bound = MountBind(t.scratch() / "backup", t.saveDir() / "backup");
         if (bound.empty()) t.Defer([&t] { Unmount(t.saveDir() / "backup"); });
         return bound;
       },
       [](FaultTest& t) {
         // A hole reads as zeros and has no disk blocks, so it is made before heroBytes and
         // spareBytes are taken. It covers bytes 4096 to 8191. Both saves get one, since both live
         // on the same disk.
         return Both(PunchHole(t.hero(), kPage, kPage), PunchHole(t.savePathOf(kSpare), kPage, kPage));
       }},
      {"BackupFolderIsAFile",
       {NotApplicable(), NotApplicable(), Fails("备份.*不是文件夹"), NotApplicable(), Fails("备份.*不是文件夹")},
       [](FaultTest& t) {
         // Only the saving steps need the backup folder, so the other steps are marked as not
         // applicable.
         WriteFileBytes(t.saveDir() / "backup", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'});
         return std::string();
       },
       [](FaultTest& t) { fs::remove(t.saveDir() / "backup"); }},
  };
  // clang-format on
  return faults;
}

// One parameter for each applicable pair. BackupFolderIsAFile, for example, yields two: SaveMain
// and SaveItemEditor.
std::vector<FaultParam> AllCases() {
  std::vector<FaultParam> cases;
  for (std::size_t f = 0; f < Faults().size(); ++f) {
    for (int s = 0; s < kStepCount; ++s) {
      if (Faults()[f].steps[static_cast<std::size_t>(s)].outcome != Outcome::kNotApplicable) {
        cases.push_back({f, static_cast<Step>(s)});
      }
    }
  }
  return cases;
}

// Every file in the backup folder is a whole copy of the save as it was before the fault.
void ExpectOnlyWholeBackups(const fs::path& backups, const Bytes& save) {
  // With an error_code a missing folder gives false instead of an exception, and having no backups
  // at all is accepted.
  std::error_code error;
  if (!fs::is_directory(backups, error)) return;
  for (const auto& entry : fs::directory_iterator(backups)) {
    EXPECT_TRUE(SameBytes(ReadFileBytes(entry.path()), save)) << "backup " << entry.path();
  }
}

// The names in the backup folder, none when there is no such folder.
std::set<std::string> BackupNames(const fs::path& backups) {
  // A set, because a directory iterator returns names in no fixed order and two listings are
  // compared.
  std::set<std::string> names;
  std::error_code error;
  if (!fs::is_directory(backups, error)) return names;
  for (const auto& entry : fs::directory_iterator(backups)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself.
#define SKIP_UNLESS_MADE(call)                                 \
  if (const std::string why = (call); !why.empty()) {          \
    GTEST_SKIP() << "this fault cannot be made here: " << why; \
  }

// Runs one fault at one step: set up, inject, act, check that nothing changed, undo the fault,
// then do a correct operation and check which file it wrote. The order matters, because each
// comparison relies on the state the part before it left.
TEST_P(FaultTest, GivesAClearMessageChangesNoByteAndLeavesTheWindowsUsable) {
  const Fault& fault = Faults()[GetParam().fault];
  const Step step = GetParam().step;
  const Expect expect = fault.steps[step];
  const bool fails = expect.outcome == Outcome::kFails;

  if (fault.beforeSaves) SKIP_UNLESS_MADE(fault.beforeSaves(*this));
  WriteSave(kHero, RandomSave(11));
  WriteSave(kSpare, RandomSave(12));
  if (fault.afterSaves) SKIP_UNLESS_MADE(fault.afterSaves(*this));
  // Read back and not reused from RandomSave, because afterSaves may have turned part of the file
  // into zeros.
  heroBytes = ReadSave(kHero);
  spareBytes = ReadSave(kSpare);
  if (fault.beforeWindow) SKIP_UNLESS_MADE(fault.beforeWindow(*this));
  if (fault.user == ActAsUser::kFromTheWindow) SKIP_UNLESS_MADE(ActAsUnprivileged(hero()));
  frmMain& w = OpenMain();
  // The save must be listed before the fault strikes, or the later steps would test a choice that
  // was never offered.
  ASSERT_NE(w.cbSavedFiles->findText(QString::fromStdString(kHero)), -1);

  // Injects the fault and notes what it left at the save's path and in the backup folder.
  PathState faulted;
  std::set<std::string> backupsAtFault;
  std::string notMade;
  std::size_t from = 0;
  const auto inject = [&] {
    if (fault.inject) notMade = fault.inject(*this);
    // Taken while the test may still be root. After the drop in rights an unreadable folder would
    // hide the real state.
    faulted = StateOf(hero());
    backupsAtFault = BackupNames(saveDir() / "backup");
    if (notMade.empty() && fault.user == ActAsUser::kFromTheFault) notMade = ActAsUnprivileged({});
    // Set last, so messages from the preparation, such as the one for a first successful save, do
    // not count as the step's own.
    from = shownCount();
  };
  const auto checkOutcome = [&] {
    if (fails) {
      EXPECT_TRUE(ShownFailure(from, kHero, QString::fromUtf8(expect.cause)));
    } else {
      // A step that works must stay silent; a new message of whatever kind is an error.
      EXPECT_EQ(shownCount(), from) << messages.last().toStdString();
    }
  };

  // Prepare, inject, act.
  int shownAfter = kShown;
  switch (step) {
    case kChoose:
      ChooseFile(kSpare);
      ShowCharacter(kShown);
      inject();
      // Leaves the switch instead of skipping on the spot, so that ActAsRoot below still runs.
      if (!notMade.empty()) break;
      ChooseFile(kHero);
      checkOutcome();
      // A failed choice must keep the previous save, both in the window's own path and in the
      // visible list, or the next save would go to the wrong file.
      EXPECT_EQ(w.shownSave(), savePathOf(fails ? kSpare : kHero));
      EXPECT_EQ(w.cbSavedFiles->currentText().toStdString(), fails ? kSpare : kHero);
      break;
    case kShow:
    case kSaveMain:
      ChooseFile(kHero);
      ShowCharacter(kShown);
      if (fault.afterFirstSave) {
        SaveMain();
        ASSERT_TRUE(ShownOnly(from, kSaved));
      }
      // Gives the save a pending edit that differs from the file, so a partial write would be
      // visible.
      if (step == kSaveMain) Retype(w.Text1[0], "1234");
      inject();
      if (!notMade.empty()) break;
      if (step == kShow) {
        ShowCharacter(kOther);
        // Stays at record 3 after a failure and becomes 7 after a success; the check at the end
        // expects the new level in that record.
        if (!fails) shownAfter = kOther;
        EXPECT_EQ(w.cbmyMan->currentIndex(), shownAfter);
        EXPECT_EQ(w.recordPos(), static_cast<std::int32_t>(at::Record(shownAfter)));
      } else {
        SaveMain();
      }
      checkOutcome();
      break;
    case kOpenItems: {
      ChooseFile(kHero);
      inject();
      if (!notMade.empty()) break;
      const bool opened = WithItemEditor([](frmItemEditor&) {});
      EXPECT_EQ(opened, !fails);
      checkOutcome();
      EXPECT_TRUE(w.isVisible()) << "the main window did not come back";
      break;
    }
    case kSaveItems:
      ChooseFile(kHero);
      ASSERT_TRUE(WithItemEditor([&](frmItemEditor& editor) {
        if (fault.afterFirstSave) {
          // Queued before the click, because the answer has to be waiting when the message
          // appears.
          messages.answers.push_back(MessageAnswer::Cancel);  // stay in the editor
          Click(editor.lbSave);
          EXPECT_TRUE(messages.last().startsWith(kSaved)) << messages.last().toStdString();
        }
        // Done before the fault is injected, so the failing save has a real change to lose.
        ReplaceFirstNormalItem(editor, kAddedItem);
        inject();
        if (!notMade.empty()) return;
        Click(editor.lbSave);
        checkOutcome();
        EXPECT_TRUE(editor.isVisible()) << "a failed save closed the editor";
      }));
      break;
    case kStepCount: break;
  }
  // Rights come back before the checks, since lift, restore and the reading of the files need
  // them.
  ActAsRoot();
  if (!notMade.empty()) GTEST_SKIP() << "this fault cannot be made here: " << notMade;

  // A refused save is refused before its backup is made.
  if (fails) {
    EXPECT_EQ(BackupNames(saveDir() / "backup"), backupsAtFault) << "a failed step left a backup";
  }
  // Not one byte changed, and nothing new appeared where the save was.
  if (fault.lift) fault.lift(*this);
  // Compared with the state right after injection and not with the original save: a vanished file
  // must still be missing, and a truncated one must still have its short length.
  EXPECT_EQ(StateOf(hero()), faulted);
  ExpectOnlyWholeBackups(saveDir() / "backup", heroBytes);
  // Runs after the comparison, because rewriting the save would erase the evidence of a stray
  // change.
  if (fault.restore) fault.restore(*this);
  // An assertion that stops the test, because the rest is meaningful only when the save is whole
  // again.
  ASSERT_EQ(StateOf(hero()), (PathState{PathState::kFile, heroBytes}));
  EXPECT_EQ(StateOf(savePathOf(kSpare)), (PathState{PathState::kFile, spareBytes}));

  // The next correct operation works on the right file.
  from = shownCount();
  switch (step) {
    case kChoose: {
      // After a failed choice the window still shows the spare save, so the money has to land
      // there and not in the hero file.
      const std::string& target = fails ? kSpare : kHero;
      const Bytes& before = fails ? spareBytes : heroBytes;
      Retype(w.txtMoney, "4321");
      SaveMain();
      EXPECT_TRUE(ShownOnly(from, kSaved));
      EXPECT_TRUE(SameBytes(ReadSave(target),
                            WithLe32(MainWindowNormalised(before), at::kMoney, 4321)));
      break;
    }
    // The show step has made no edit yet, so it types one and then shares the check below. The
    // save step still has its 1234 in the box from the failed attempt.
    case kShow: Retype(w.Text1[0], "1234"); [[fallthrough]];
    case kSaveMain:
      SaveMain();
      EXPECT_TRUE(ShownOnly(from, kSaved));
      // Normalised again, because heroBytes may contain the zeros of a punched hole and so differ
      // from what RandomSave returned.
      EXPECT_TRUE(SameBytes(ReadSave(kHero), WithLe16(MainWindowNormalised(heroBytes),
                                                      at::Record(shownAfter), 1234)));
      ExpectOnlyWholeBackups(saveDir() / "backup", heroBytes);
      break;
    case kOpenItems:
    case kSaveItems:
      // The replacement is made again in a newly opened editor, which shows that the failure did
      // not block the way in or the save.
      ASSERT_TRUE(WithItemEditor([](frmItemEditor& editor) {
        ReplaceFirstNormalItem(editor, kAddedItem);
        Click(editor.lbSave);
        EXPECT_FALSE(editor.isVisible()) << "the save did not end in the main window";
      }));
      EXPECT_TRUE(messages.last().startsWith(kSaved)) << messages.last().toStdString();
      EXPECT_TRUE(SameBytes(ReadSave(kHero),
                            WithFirstNormalItemReplacedBy(ItemEditorNormalised(heroBytes),
                                                          kAddedItem)));
      ExpectOnlyWholeBackups(saveDir() / "backup", heroBytes);
      break;
    case kStepCount: break;
  }
  // Checks the save that the last operation had no business with: the hero file after a failed
  // choice, the spare one otherwise.
  EXPECT_TRUE(SameBytes(ReadSave(fails && step == kChoose ? kHero : kSpare),
                        fails && step == kChoose ? heroBytes : spareBytes))
      << "the other save changed";
}

INSTANTIATE_TEST_SUITE_P(EveryStep, FaultTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FaultParam>& param) {
                           // Gives names such as VanishedAfterListing_Choose. GoogleTest requires
                           // them to be unique and made of letters, digits and underscores.
                           return std::string(Faults()[param.param.fault].name) + "_" +
                                  kStepNames[param.param.step];
                         });

// ---------------------------------------------------------------------------------------------

class UnlistableSaveFolderTest : public WindowsTest {};

// Covers a folder that cannot be listed from the start. The list must be empty, both windows must
// ask for a save to be opened, and the folder must stay exactly as it was.
TEST_F(UnlistableSaveFolderTest, WindowsStayUsableWithAnEmptyListAndCreateNothing) {
  const struct {
    const char* what;
    std::function<void(UnlistableSaveFolderTest&)> make;
    bool unprivileged;
    // clang-format off
  } cases[] = {
      {"missing", [](UnlistableSaveFolderTest& t) { fs::remove_all(t.saveDir()); }, false},
      {"a file where the folder should be",
       [](UnlistableSaveFolderTest& t) {
         fs::remove_all(t.saveDir());
         WriteFileBytes(t.saveDir(), RandomSave(13));
       },
       false},
      {"unreadable for an ordinary user",
       [](UnlistableSaveFolderTest& t) {
         // Puts a real save into the folder first, so the list is empty for lack of access and not
         // for lack of files.
         t.WriteSave(kHero, RandomSave(13));
         fs::permissions(t.saveDir(), fs::perms::none);
       },
       true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(*this);
    // Recorded before the rights are dropped and compared after they return, so both looks at the
    // folder have the same access.
    const PathState made = StateOf(saveDir());
    // A skip ends the whole test and not just this round, so the case that needs it stands last.
    if (c.unprivileged) SKIP_UNLESS_MADE(ActAsUnprivileged({}));
    frmMain& w = OpenMain();
    EXPECT_EQ(w.cbSavedFiles->count(), 0);
    SaveMain();
    EXPECT_TRUE(ShownOnly(0, QStringLiteral("请打开存档")));
    messages.shown.clear();
    EXPECT_FALSE(WithItemEditor([](frmItemEditor&) {}));
    EXPECT_TRUE(ShownOnly(0, QStringLiteral("先打开存档文件")));
    EXPECT_TRUE(w.isVisible());
    ActAsRoot();
    EXPECT_EQ(StateOf(saveDir()), made) << "the save folder changed";
    CloseMain();
    messages.shown.clear();
    std::error_code absent;
    // Opens up the closed folder so that it can be cleared; the error_code absorbs the case where
    // there is no folder at all.
    fs::permissions(saveDir(), fs::perms::owner_all, fs::perm_options::add, absent);
    // Also removes the plain file of the second case, so every round starts from an ordinary empty
    // folder.
    fs::remove_all(saveDir());
    fs::create_directories(saveDir());
  }
}

}  // namespace
}  // namespace osv::test
