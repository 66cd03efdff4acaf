// Both windows driven as a player would, over saves in a throw-away program folder, for the
// proofs that no operation loses or corrupts a save: the expected bytes after saving, the
// drivers of both windows, and the system faults (mounts, attributes, an unprivileged user)
// that the proofs inject and always take away again.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "savefile/save_session.h"
#include "testsupport/gtest_support.h"
#include "testsupport/recording_messages.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace osv {
class frmItemEditor;
class frmMain;
}  // namespace osv

namespace osv::test {

namespace fs = std::filesystem;

// The save layout written out here, not taken from the code under test.
namespace at {
inline constexpr std::size_t kRecords = 2660;
inline constexpr std::size_t kRecordStride = 36;
inline constexpr std::size_t kRecordLength = 33;
inline constexpr std::size_t kParty = 5687;
inline constexpr std::size_t kPartyLength = 6;
inline constexpr std::size_t kNormalSlots = 5760;
inline constexpr std::size_t kNormalSlotCount = 30;
inline constexpr std::size_t kSpecialSlots = 5820;
inline constexpr std::size_t kSpecialSlotCount = 10;
inline constexpr std::size_t kMoney = 5834;
inline constexpr std::size_t kName = 6674;
inline constexpr std::size_t kNameLength = 4;
inline constexpr std::size_t kLayoutEnd = 6678;

constexpr std::size_t Record(int roster) {
  return kRecords + kRecordStride * static_cast<std::size_t>(roster);
}
}  // namespace at

// What saving with nothing edited makes of `original`: the main window turns the name bytes from
// the first NUL on into blanks and clears the party bytes behind the first 0.
Bytes MainWindowNormalised(Bytes original);
// The item editor writes category bytes 0x01..0x0F as 0x09 and clears the low four bits of
// larger ones, and zeroes every slot from the end of each list on.
Bytes ItemEditorNormalised(Bytes original);

// The two bytes of a normal slot for the catalogue entry at `index`, read from its "[HHLL]" key.
std::array<std::uint8_t, 2> SlotBytesOf(int catalogueIndex);

// The item bytes of `normalised` after its first normal item was removed (if any) and catalogue
// entry `added` appended.
Bytes WithFirstNormalItemReplacedBy(Bytes normalised, int added);

Bytes WithLe16(Bytes bytes, std::size_t offset, std::int32_t value);
Bytes WithLe32(Bytes bytes, std::size_t offset, std::int64_t value);

// A path's state as a byte-by-byte comparison needs it: absent, a folder, or a file's bytes.
struct PathState {
  enum Kind { kAbsent, kFolder, kFile } kind = kAbsent;
  Bytes bytes;
  friend bool operator==(const PathState&, const PathState&) = default;
};
PathState StateOf(const fs::path& path);
void PrintTo(const PathState& state, std::ostream* out);

// A program folder with its "save" folder, the main window over it, and the item editor.
class WindowsTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  fs::path programDir() const { return root_ / "program"; }
  fs::path saveDir() const { return programDir() / "save"; }
  fs::path savePathOf(const std::string& name) const { return saveDir() / name; }
  // A folder of the test outside the program folder.
  fs::path scratch() const { return root_ / "scratch"; }
  void WriteSave(const std::string& name, const Bytes& bytes) const;
  Bytes ReadSave(const std::string& name) const;

  // Builds the main window (listing the save folder now) and shows it.
  frmMain& OpenMain();
  frmMain& main() { return *main_; }
  void CloseMain();

  // Chooses the listed entry `name`, as a player's pick in the list does.
  void ChooseFile(const std::string& name);
  void ShowCharacter(int roster);
  void PickRune(int slot, int rune);
  void PickArmour(int slot, int entry);
  void ClickPartyLine(int row);
  void PartyCommand(int index);  // 0 "+", 1 "-", 2 "#"
  void SaveMain();
  // Replaces the box's text as typing would: select all, delete, then type (short ASCII through
  // key clicks, anything else through an input-method commit).
  static void Retype(QLineEdit* box, const QString& text);
  static void Commit(QWidget* widget, const QString& text);

  // Opens the item editor through the main window's path (the main window hides while it runs
  // modally) and runs `use` on it; the editor is closed afterwards if `use` left it open. Returns
  // whether the editor opened.
  bool WithItemEditor(const std::function<void(frmItemEditor&)>& use);
  static void ClickRow(QListWidget* list, int row);
  static void Click(QWidget* label);
  // Removes the first normal item (if any) and adds catalogue entry `added`.
  static void ReplaceFirstNormalItem(frmItemEditor& editor, int added);

  // Runs `undo` at tear-down (last registered first), also after a failed assertion.
  void Defer(std::function<void()> undo) { undo_.push_back(std::move(undo)); }

  std::size_t shownCount() const { return messages.shown.size(); }
  // The single message shown since `from`: the critical icon, naming `file` and matching `cause`.
  ::testing::AssertionResult ShownFailure(std::size_t from, const std::string& file,
                                          const QString& cause) const;
  ::testing::AssertionResult ShownOnly(std::size_t from, const QString& text) const;

  RecordingMessages messages;
  SaveRun saveRun;

 private:
  fs::path root_;
  std::unique_ptr<frmMain> main_;
  std::vector<std::function<void()>> undo_;
};

// System faults. Each returns an empty text once made, or why it cannot be made here.
std::string SetImmutable(const fs::path& file, bool on);
std::string MountTmpfs(const fs::path& folder, std::size_t bytes);
std::string MountReadOnlyBind(const fs::path& folder);
// Shows folder `from` at the existing folder `onto` as well, as a plain folder (a link is not).
std::string MountBind(const fs::path& from, const fs::path& onto);
void Unmount(const fs::path& folder);
// Fills the file system that holds `folder` with a file named `name` there.
std::string FillUp(const fs::path& folder, const std::string& name);
// A hole (unallocated, reading as zeros) over [offset, offset + length), whole pages only.
std::string PunchHole(const fs::path& file, std::int64_t offset, std::int64_t length);
// Acts as an ordinary user (effective uid) until ActAsRoot; root passes every permission bit.
// `mustRead`, when given, has to stay readable (a private temporary folder would hide it).
std::string ActAsUnprivileged(const fs::path& mustRead);
void ActAsRoot();

}  // namespace osv::test
