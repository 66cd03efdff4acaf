// The game writing the save while a window has it open, and the copy of the save that the first
// write of a run keeps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <regex>
#include <set>

#include "safety_fixture.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

// Drives the main window and the item editor through a save while the file on disk changes behind
// them, then compares the file, the messages and the backup folder with what is expected. Start
// writes a normalised save and opens it, EditAndSave makes one edit, lets a callback act as the
// game, and saves, and Edited computes the same edit on plain bytes. A change to bytes the window
// writes must raise a question, while other changes must survive silently.
constexpr int kShown = 3;
// Shown first and then left for kShown, so that a change to its record tests that only the record
// on show counts as written by the window.
constexpr int kShownBefore = 6;
const std::size_t kRec = at::Record(kShown);
constexpr int kAddedItem = 88;  // "[0902]特效药"
const QString kSaved = QStringLiteral("保存完成");

// Both normalisations are applied up front, so a save through either window should change nothing
// but the edit, and expected bytes can be computed from base.
Bytes BaseSave() { return ItemEditorNormalised(MainWindowNormalised(SyntheticSave(8192, 51))); }

// A different byte that keeps every list as long as it was.
std::uint8_t ChangedByte(std::uint8_t byte) { return byte == 0x33 ? 0x34 : 0x33; }

enum class Window { kMain, kItems };

struct Change {
  const char* what;
  std::size_t offset;
};

class GuardTest : public WindowsTest {
 public:
  // A fresh save under a name of its own (the backups of a run are kept per file), in a fresh
  // main window that shows one character after another.
  void Start(const std::string& name) {
    save = name;
    base = BaseSave();
    // A normal slot is two bytes and a zero second byte ends the list, so offset 3 is the second
    // item's category. If it were zero, changing it would lengthen the list.
    ASSERT_NE(base[at::kNormalSlots + 3], 0) << "the base save needs a second normal item";
    WriteSave(save, base);
    // Cleared because the tests count messages from the start; answers a test wants must therefore
    // be set after Start.
    messages.shown.clear();
    messages.answers.clear();
    OpenMain();
    ChooseFile(save);
    ShowCharacter(kShownBefore);
    ShowCharacter(kShown);
  }
  void Start(int number) { Start("hero" + std::to_string(number) + ".osv"); }

  // The game saves: one byte of the file changes in place.
  Bytes GameChanges(std::size_t offset) {
    Bytes bytes = ReadSave(save);
    bytes[offset] = ChangedByte(bytes[offset]);
    WriteSave(save, bytes);
    return bytes;
  }

  // Edits and saves in `window` with the game's change made in between; returns whether the
  // editor was still open after the save.
  bool EditAndSave(Window window, const std::function<void()>& between) {
    if (window == Window::kMain) {
      // The edit comes before the callback, so the window has loaded the old bytes and holds
      // unsaved work when the file changes.
      Retype(main().Text1[0], "1234");
      between();
      SaveMain();
      return false;
    }
    bool stayed = false;
    EXPECT_TRUE(WithItemEditor([&](frmItemEditor& editor) {
      ReplaceFirstNormalItem(editor, kAddedItem);
      between();
      Click(editor.lbSave);
      stayed = editor.isVisible();
    }));
    return stayed;
  }

  // Must mirror the edit in EditAndSave. Passing base gives the file with the game's change
  // overwritten, passing the game's bytes gives the file with it kept.
  static Bytes Edited(Window window, const Bytes& bytes) {
    return window == Window::kMain ? WithLe16(bytes, kRec, 1234)
                                   : WithFirstNormalItemReplacedBy(bytes, kAddedItem);
  }

  // The backups of the current save.
  std::vector<fs::path> Backups() const {
    std::vector<fs::path> found;
    std::error_code error;
    // A missing backup folder sets error, the loop is not entered and the result is empty, which
    // the tests read as no backup made.
    for (fs::directory_iterator entry(saveDir() / "backup", error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
      // Matching the whole name, extension included, keeps files with a common beginning apart:
      // the prefix hero1.osv. does not fit a backup of hero10.osv.
      if (entry->path().filename().string().starts_with(save + ".")) found.push_back(entry->path());
    }
    return found;
  }

  std::string save;
  Bytes base;
};

TEST_F(GuardTest, ChangeInsideWhatTheWindowWritesIsOverwrittenOnlyAfterOk) {
  const struct {
    Window window;
    Change change;
  } cases[] = {
      {Window::kMain, {"the shown record", kRec + 5}},
      {Window::kMain, {"the money", at::kMoney + 1}},
      {Window::kMain, {"the name", at::kName}},
      {Window::kMain, {"the first party member", at::kParty}},
      {Window::kItems, {"a normal item", at::kNormalSlots + 2}},
      {Window::kItems, {"a normal item's category", at::kNormalSlots + 3}},
      {Window::kItems, {"the first special item", at::kSpecialSlots}},
  };
  for (const auto& c : cases) {
    for (const MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
      const bool ok = answer == MessageAnswer::Ok;
      SCOPED_TRACE(testing::Message() << c.change.what << (ok ? ", OK" : ", Cancel"));
      // Gives each pairing its own file: index 3 uses hero6.osv for Cancel and hero7.osv for OK.
      // The subtraction needs c to be a reference into cases.
      Start(static_cast<int>(2 * (&c - cases) + ok));
      Bytes game;
      messages.answers = {answer};
      const bool stayed = EditAndSave(c.window, [&] { game = GameChanges(c.change.offset); });

      ASSERT_FALSE(messages.shown.empty());
      const auto& question = messages.shown.front();
      // A warning whose default keeps the game's change: Return must not overwrite it.
      EXPECT_EQ(question.buttons, MessageButtons::OkCancelDefaultCancel);
      EXPECT_EQ(question.icon, MessageIcon::Warning);
      EXPECT_TRUE(question.text.contains(QString::fromStdString(save)))
          << question.text.toStdString();
      if (!ok) {
        EXPECT_EQ(messages.shown.size(), 1u) << messages.last().toStdString();
        EXPECT_TRUE(SameBytes(ReadSave(save), game));
        EXPECT_TRUE(Backups().empty()) << "Cancel still made a backup";
        EXPECT_EQ(stayed, c.window == Window::kItems) << "Cancel closed the item editor";
        continue;
      }
      ASSERT_EQ(messages.shown.size(), 2u);
      EXPECT_TRUE(messages.last().startsWith(kSaved)) << messages.last().toStdString();
      // Built from base, so the game's byte is expected to be gone: the window put back the value
      // it had loaded.
      EXPECT_TRUE(SameBytes(ReadSave(save), Edited(c.window, base)));
      ASSERT_EQ(Backups().size(), 1u);
      // The overwritten change survives in the backup, which must hold the file as it stood just
      // before the write.
      EXPECT_TRUE(SameBytes(ReadFileBytes(Backups().front()), game));

      // What was written is now what the window knows: saving again asks nothing.
      if (c.window == Window::kMain) {
        messages.shown.clear();
        SaveMain();
        EXPECT_TRUE(ShownOnly(0, kSaved));
      }
    }
  }
}

TEST_F(GuardTest, ChangeOutsideWhatTheWindowWritesIsKeptWithoutAQuestion) {
  // Which bytes count as outside depends on the window: the item lists do for the main window, the
  // record, party, money and name do for the item editor.
  const struct {
    Window window;
    Change change;
  } cases[] = {
      {Window::kMain, {"the untouched start", 100}},
      {Window::kMain, {"the bytes behind the shown record", kRec + 33}},
      {Window::kMain, {"the record shown before", at::Record(kShownBefore) + 2}},
      {Window::kMain, {"the gap behind the party", 5700}},
      {Window::kMain, {"a normal item", at::kNormalSlots + 1}},
      {Window::kMain, {"a special item", at::kSpecialSlots + 3}},
      {Window::kMain, {"the gap behind the money", 6000}},
      {Window::kMain, {"the bytes behind the layout", 7000}},
      {Window::kItems, {"the untouched start", 100}},
      {Window::kItems, {"the shown record", kRec}},
      {Window::kItems, {"the party", at::kParty}},
      {Window::kItems, {"the money", at::kMoney}},
      {Window::kItems, {"the name", at::kName + 1}},
      {Window::kItems, {"the gap between specials and money", 5831}},
      {Window::kItems, {"the bytes behind the layout", 8191}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change.what);
    Start(static_cast<int>(&c - cases));
    Bytes game;
    EditAndSave(c.window, [&] { game = GameChanges(c.change.offset); });
    ASSERT_EQ(messages.shown.size(), 1u) << messages.shown.front().text.toStdString();
    EXPECT_TRUE(messages.last().startsWith(kSaved)) << messages.last().toStdString();
    // Built from the game's bytes, so both the game's change and the edit must be in the file.
    EXPECT_TRUE(SameBytes(ReadSave(save), Edited(c.window, game)));
  }
}

// ---------------------------------------------------------------------------------------------

std::string Stamp(std::chrono::system_clock::time_point when) {
  const std::time_t time = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  // Fifteen characters with fixed widths from year down to second, so comparing two stamps as
  // strings orders them by time.
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  // Padding to three digits keeps that order: 42 ms becomes .042, where .42 would sort after .100.
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(milliseconds));
  return text;
}

TEST_F(GuardTest, FirstSaveOfARunKeepsTheFileAsItWasBeforeItAndNoLaterSaveDoes) {
  for (const Window first : {Window::kMain, Window::kItems}) {
    SCOPED_TRACE(first == Window::kMain ? "main window first" : "item editor first");
    Start(first == Window::kMain ? "main.osv" : "items.osv");
    const Bytes before = GameChanges(7000);  // a file that no save has written yet
    // Taken on both sides of the save, so the stamp in the backup's name must lie between the two.
    const std::string earliest = Stamp(std::chrono::system_clock::now());
    EditAndSave(first, [] {});
    const std::string latest = Stamp(std::chrono::system_clock::now());
    ASSERT_EQ(Backups().size(), 1u);
    const fs::path backup = Backups().front();
    std::smatch stamp;
    const std::string name = backup.filename().string();
    const std::string stem = save.substr(0, save.size() - 4);
    ASSERT_TRUE(std::regex_match(name, stamp,
                                 std::regex(stem + R"(\.osv\.(\d{8}-\d{6}\.\d{3})\.bak)")))
        << name;
    EXPECT_LE(earliest, stamp[1].str());
    EXPECT_GE(latest, stamp[1].str());
    EXPECT_TRUE(SameBytes(ReadFileBytes(backup), before));

    // Later saves, from either window, keep that one copy as it was.
    EditAndSave(Window::kMain, [] {});
    EditAndSave(Window::kItems, [] {});
    EXPECT_EQ(Backups(), std::vector<fs::path>{backup});
    EXPECT_TRUE(SameBytes(ReadFileBytes(backup), before));
  }
}

TEST_F(GuardTest, ExistingBackupsAreNeverOverwritten) {
  Start("hero.osv");
  const Bytes older{'o', 'l', 'd', 'e', 'r'};
  fs::create_directories(saveDir() / "backup");
  std::set<fs::path> existing;
  const auto now = std::chrono::system_clock::now();
  // Every name that this run could choose in the next second is taken already.
  for (int millisecond = -100; millisecond <= 1000; ++millisecond) {
    // Takes 1101 names, one per millisecond from 100 before now to 1000 after, both ends included.
    const auto when = now + std::chrono::milliseconds(millisecond);
    const fs::path path = saveDir() / "backup" / (save + "." + Stamp(when) + ".bak");
    WriteFileBytes(path, older);
    existing.insert(path);
  }
  const Bytes before = ReadSave(save);
  EditAndSave(Window::kMain, [] {});
  EXPECT_TRUE(ShownOnly(0, kSaved));

  std::vector<fs::path> made;
  for (const fs::path& path : Backups()) {
    if (existing.contains(path)) {
      EXPECT_TRUE(SameBytes(ReadFileBytes(path), older)) << path << " was overwritten";
    } else {
      made.push_back(path);
    }
  }
  // A run that finds its name taken must still make one backup under a free name, not go without.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(SameBytes(ReadFileBytes(made.front()), before));
}

TEST_F(GuardTest, TheSaveListShowsNoBackup) {
  Start("hero.osv");
  EditAndSave(Window::kMain, [] {});
  ASSERT_EQ(Backups().size(), 1u);
  // Has the extension of a save, so it would be listed if the backup folder were searched.
  WriteFileBytes(saveDir() / "backup" / "other.osv", base);
  WriteFileBytes(saveDir() / (save + ".bak"), base);
  WriteFileBytes(saveDir() / (save + ".20200101-000000.bak"), base);
  CloseMain();
  frmMain& w = OpenMain();
  ASSERT_EQ(w.cbSavedFiles->count(), 1);
  EXPECT_EQ(w.cbSavedFiles->itemText(0).toStdString(), save);
}

}  // namespace
}  // namespace osv::test
