/*
 * Works out the bytes a save should hold after an edit, drives the two windows with synthetic
 * input, and makes operating system faults such as mounts and a full file system. The
 * expected-byte helpers take a save by value and return the changed copy, so their calls can be
 * nested; the save must be long enough to cover the offsets they touch. SetUp builds the folder
 * tree, and OpenMain has to run before the drivers that reach into the main window, because they
 * dereference main_. TearDown undoes the faults before it deletes the tree.
 */
#include "safety_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "catalogue/catalogue.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"

#ifndef _WIN32
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace osv::test {
namespace {

// Reads errno, so it must be called right after the failing call, before a close or an unmount can
// overwrite the value.
std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Bytes from the first `terminator` on become `fill`, within [offset, offset + count).
void FillFromFirstZero(Bytes& bytes, std::size_t offset, std::size_t count, std::uint8_t fill) {
  bool ended = false;
  for (std::size_t i = offset; i < offset + count; ++i) {
    // Once set, the flag stays set, so leftovers behind the zero are overwritten too: 41 00 42 43
    // with fill 0x20 becomes 41 20 20 20. A field without a zero stays as it is.
    ended = ended || bytes[i] == 0;
    if (ended) bytes[i] = fill;
  }
}

}  // namespace

Bytes MainWindowNormalised(Bytes original) {
  FillFromFirstZero(original, at::kName, at::kNameLength, ' ');
  FillFromFirstZero(original, at::kParty, at::kPartyLength, 0);
  return original;
}

Bytes ItemEditorNormalised(Bytes original) {
  bool ended = false;
  for (std::size_t slot = 0; slot < at::kNormalSlotCount; ++slot) {
    std::uint8_t& number = original[at::kNormalSlots + 2 * slot];
    std::uint8_t& category = original[at::kNormalSlots + 2 * slot + 1];
    // The category byte alone ends the list. A slot holding number 05 and category 00 is the end,
    // and its 05 is cleared along with all later slots.
    ended = ended || category == 0;
    if (ended) {
      number = category = 0;
    } else {
      // A zero category was handled above, so the small range here is 0x01 to 0x0F. For example
      // 0x03 becomes 0x09, and 0x2B becomes 0x20.
      category = category < 0x10 ? 0x09 : static_cast<std::uint8_t>(category & 0xF0);
    }
  }
  // Special slots are one byte each, with no category, so the plain fill is enough.
  FillFromFirstZero(original, at::kSpecialSlots, at::kSpecialSlotCount, 0);
  return original;
}

// The key's digits are in the opposite order to the slot's bytes: "[1203]" gives 0x03 from
// position 3 and 0x12 from position 1, returned as {0x03, 0x12}. The index must be a valid
// catalogue position.
std::array<std::uint8_t, 2> SlotBytesOf(int catalogueIndex) {
  const std::string& entry = ItemCatalogue()[static_cast<std::size_t>(catalogueIndex)];
  const auto byte = [&](std::size_t first) {
    return static_cast<std::uint8_t>(std::stoi(entry.substr(first, 2), nullptr, 16));
  };
  return {byte(3), byte(1)};  // number byte first, then category
}

// Unpacks the list up to its end, edits it as a vector and writes all slots back. Items A B C with
// D added become B C D, and an empty list becomes just D.
Bytes WithFirstNormalItemReplacedBy(Bytes normalised, int added) {
  std::vector<std::array<std::uint8_t, 2>> items;
  for (std::size_t slot = 0; slot < at::kNormalSlotCount; ++slot) {
    const std::size_t offset = at::kNormalSlots + 2 * slot;
    if (normalised[offset + 1] == 0) break;
    items.push_back({normalised[offset], normalised[offset + 1]});
  }
  if (!items.empty()) items.erase(items.begin());
  // The new item fits even into a full list: 30 items shrink to 29 by the removal and are 30 again
  // here.
  items.push_back(SlotBytesOf(added));
  for (std::size_t slot = 0; slot < at::kNormalSlotCount; ++slot) {
    const std::size_t offset = at::kNormalSlots + 2 * slot;
    // Slots behind the last item are written as zeros, so nothing of a longer old list remains.
    normalised[offset] = slot < items.size() ? items[slot][0] : 0;
    normalised[offset + 1] = slot < items.size() ? items[slot][1] : 0;
  }
  return normalised;
}

Bytes WithLe16(Bytes bytes, std::size_t offset, std::int32_t value) {
  // The conversion keeps the low 16 bits, so negative and too large values wrap: -2 is stored as
  // FE FF, and 70000 becomes 4464, stored as 70 11.
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
  return bytes;
}

Bytes WithLe32(Bytes bytes, std::size_t offset, std::int64_t value) {
  // Only the low 32 bits are kept, lowest byte first: 0x12345678 is stored as 78 56 34 12.
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bytes;
}

PathState StateOf(const fs::path& path) {
  std::error_code error;
  // Symbolic links are not followed, so a link counts as present even when its target is gone, and
  // a link to a folder is not reported as a folder. The error_code overload keeps a failed lookup
  // from throwing.
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return {};
  if (fs::is_directory(status)) return {PathState::kFolder, {}};
  return {PathState::kFile, ReadFileBytes(path)};
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails. It prints the size
// instead of thousands of bytes, so two files of equal length but different content read the same
// in the message.
void PrintTo(const PathState& state, std::ostream* out) {
  switch (state.kind) {
    case PathState::kAbsent: *out << "absent"; return;
    case PathState::kFolder: *out << "a folder"; return;
    case PathState::kFile: *out << "a file of " << state.bytes.size() << " bytes"; return;
  }
}

// ---------------------------------------------------------------------------------------------

void WindowsTest::SetUp() {
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
    fs::path candidate = base / ("osv-safety-" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so a name that is taken
    // leads to another attempt and no foreign folder is adopted.
    if (fs::create_directory(candidate)) root_ = std::move(candidate);
  }
  ASSERT_FALSE(root_.empty()) << "no temporary folder under " << base;
  // An unprivileged user must be able to reach the files for the permission faults.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(saveDir());
  fs::create_directories(scratch());
}

void WindowsTest::TearDown() {
  // The undo steps below may unmount or change attributes, which needs the root identity a test
  // may have given up.
  ActAsRoot();
  // A modal editor left by a failed assertion would keep the next test's loop.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  main_.reset();
  // Newest first, so that a fault laid over an earlier one goes before it. All of them must be
  // gone before remove_all: an immutable file cannot be deleted, and a bind mount still in place
  // would lead the deletion into the folder behind it.
  for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) (*undo)();
  undo_.clear();
  std::error_code ignored;
  // A fault that was made but not taken away (a skipped case) may have locked the folder.
  fs::permissions(saveDir(), fs::perms::owner_all, fs::perm_options::add, ignored);
  // The root is empty when SetUp found no folder, and then there is nothing to delete.
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void WindowsTest::WriteSave(const std::string& name, const Bytes& bytes) const {
  WriteFileBytes(savePathOf(name), bytes);
}

Bytes WindowsTest::ReadSave(const std::string& name) const {
  return ReadFileBytes(savePathOf(name));
}

// A second call builds the new window before the old one is destroyed. The returned reference
// lasts until the next OpenMain, CloseMain or TearDown.
frmMain& WindowsTest::OpenMain() {
  main_ = std::make_unique<frmMain>(messages, saveRun, saveDir());
  main_->show();
  return *main_;
}

void WindowsTest::CloseMain() { main_.reset(); }

void WindowsTest::ChooseFile(const std::string& name) {
  QComboBox* list = main_->cbSavedFiles;
  const int index = list->findText(QString::fromStdString(name));
  // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for a fatal
  // failure itself.
  ASSERT_GE(index, 0) << name << " is not listed";
  list->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the signal
  // is sent by hand. The other combo box drivers do the same.
  emit list->activated(index);
}

void WindowsTest::ShowCharacter(int roster) {
  main_->cbmyMan->setCurrentIndex(roster);
  emit main_->cbmyMan->activated(roster);
}

void WindowsTest::PickRune(int slot, int rune) {
  // One picker serves all rune slots, so the click on the slot's label has to come first to open
  // it there.
  Click(main_->lbWZ[static_cast<std::size_t>(slot)]);
  ASSERT_TRUE(main_->cbWZ->isVisible()) << "the rune picker did not open over slot " << slot;
  main_->cbWZ->setCurrentIndex(rune);
  emit main_->cbWZ->activated(rune);
}

void WindowsTest::PickArmour(int slot, int entry) {
  QComboBox* combo = main_->cbZB[static_cast<std::size_t>(slot)];
  combo->setCurrentIndex(entry);
  emit combo->activated(entry);
}

void WindowsTest::ClickPartyLine(int row) { ClickRow(main_->lstCurMan, row); }

void WindowsTest::PartyCommand(int index) {
  Click(main_->lbManEditor[static_cast<std::size_t>(index)]);
}

void WindowsTest::SaveMain() { Click(main_->lbSave); }

void WindowsTest::Retype(QLineEdit* box, const QString& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  // Key by key for what a player types; a long text arrives as one commit, as a paste would.
  constexpr qsizetype kTypedLength = 64;
  bool ascii = text.size() <= kTypedLength;
  // Only printable ASCII, 0x20 to 0x7E, goes through key clicks: "120" is typed, while a Chinese
  // name is committed whole. An empty text sends no keys, which leaves the box cleared.
  for (const QChar c : text) ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
  if (ascii) {
    QTest::keyClicks(box, text);
  } else {
    Commit(box, text);
  }
}

void WindowsTest::Commit(QWidget* widget, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  // sendEvent delivers at once, so the text has reached the widget when this returns.
  QApplication::sendEvent(widget, &commit);
}

bool WindowsTest::WithItemEditor(const std::function<void(frmItemEditor&)>& use) {
  bool opened = false;
  // A timer of this scope: when the editor does not open, it must not fire in a later loop.
  QTimer drive;
  drive.setSingleShot(true);
  QObject::connect(&drive, &QTimer::timeout, [&] {
    auto* editor = qobject_cast<frmItemEditor*>(QApplication::activeModalWidget());
    if (editor == nullptr) return;
    opened = true;
    use(*editor);
    // OpenItemEditor returns only when the modal loop ends, so an editor left open would block the
    // test forever. An ASSERT that fails inside use leaves only use, and this line still runs.
    if (editor->isVisible()) editor->reject();
  });
  // Started before the blocking call below, so that the timeout is handled inside the editor's own
  // event loop.
  drive.start(0);
  OpenItemEditor(messages, saveRun, main_->shownSave(), *main_);
  return opened;
}

void WindowsTest::ClickRow(QListWidget* list, int row) {
  // The row must exist. It is scrolled into view first because visualItemRect gives viewport
  // coordinates, and the centre of a hidden row would lie outside the area that can be clicked.
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

void WindowsTest::Click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }

// The window-side counterpart of WithFirstNormalItemReplacedBy: remove first, then add. The
// catalogue index serves directly as the row in lstItemAll.
void WindowsTest::ReplaceFirstNormalItem(frmItemEditor& editor, int added) {
  if (editor.lstItem->count() > 0) ClickRow(editor.lstItem, 0);
  ClickRow(editor.lstItemAll, added);
}

::testing::AssertionResult WindowsTest::ShownFailure(std::size_t from, const std::string& file,
                                                     const QString& cause) const {
  // The caller takes from out of shownCount() before the action. With from = 2, exactly three
  // recorded messages pass, and the last of them is the one examined.
  if (messages.shown.size() != from + 1) {
    auto result = ::testing::AssertionFailure()
                  << messages.shown.size() - from << " messages instead of one:";
    for (std::size_t i = from; i < messages.shown.size(); ++i) {
      result << " \"" << messages.shown[i].text.toStdString() << "\"";
    }
    return result;
  }
  const RecordingMessages::Shown& shown = messages.shown.back();
  const std::string text = shown.text.toStdString();
  if (shown.icon != MessageIcon::Critical) {
    return ::testing::AssertionFailure() << "not the critical icon: \"" << text << "\"";
  }
  if (shown.buttons != MessageButtons::Ok) {
    return ::testing::AssertionFailure() << "not a plain OK box: \"" << text << "\"";
  }
  if (!shown.text.contains(QString::fromStdString(file))) {
    return ::testing::AssertionFailure() << "\"" << text << "\" does not name " << file;
  }
  // The cause is a regular expression that may match anywhere in the text, while the file name
  // above is compared literally.
  if (!shown.text.contains(QRegularExpression(cause))) {
    return ::testing::AssertionFailure()
           << "\"" << text << "\" does not give the cause (" << cause.toStdString() << ")";
  }
  return ::testing::AssertionSuccess() << text;
}

::testing::AssertionResult WindowsTest::ShownOnly(std::size_t from, const QString& text) const {
  // The whole text must be equal here, but icon and buttons are not looked at.
  if (messages.shown.size() == from + 1 && messages.shown.back().text == text) {
    return ::testing::AssertionSuccess();
  }
  auto result = ::testing::AssertionFailure()
                << "expected only \"" << text.toStdString() << "\", shown:";
  for (std::size_t i = from; i < messages.shown.size(); ++i) {
    result << " \"" << messages.shown[i].text.toStdString() << "\"";
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

#ifdef _WIN32

std::string SetImmutable(const fs::path&, bool) { return "no immutable attribute on Windows"; }
std::string MountTmpfs(const fs::path&, std::size_t) { return "no tmpfs on Windows"; }
std::string MountReadOnlyBind(const fs::path&) { return "no bind mounts on Windows"; }
std::string MountBind(const fs::path&, const fs::path&) { return "no bind mounts on Windows"; }
void Unmount(const fs::path&) {}
std::string FillUp(const fs::path&, const std::string&) { return "not on Windows"; }
std::string PunchHole(const fs::path&, std::int64_t, std::int64_t) { return "not on Windows"; }
std::string ActAsUnprivileged(const fs::path&) { return "no effective user ids on Windows"; }
// TearDown calls this on every platform; here no identity was ever switched.
void ActAsRoot() {}

#else

std::string SetImmutable(const fs::path& file, bool on) {
  // Reading access is enough for the attribute calls, and an immutable file could not be opened
  // for writing when the attribute is to be taken off.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("open");
  int flags = 0;
  std::string why;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    why = SystemError("the file system keeps no file attributes (FS_IOC_GETFLAGS)");
  } else {
    // Changes one bit of the flags just read, so the file's other attributes survive.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
      why = SystemError("setting the immutable attribute needs CAP_LINUX_IMMUTABLE");
    }
  }
  ::close(fd);
  return why;
}

std::string MountTmpfs(const fs::path& folder, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return SystemError("mounting a tmpfs needs root with CAP_SYS_ADMIN");
  }
  return {};
}

std::string MountReadOnlyBind(const fs::path& folder) {
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return SystemError("a bind mount needs root with CAP_SYS_ADMIN");
  }
  // Linux ignores the read-only flag on the call that creates a bind mount, so a second call has
  // to set it. If that fails, the writable mount is taken away again.
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    std::string why = SystemError("remounting read-only");
    Unmount(folder);
    return why;
  }
  return {};
}

std::string MountBind(const fs::path& from, const fs::path& onto) {
  if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return SystemError("a bind mount needs root with CAP_SYS_ADMIN");
  }
  return {};
}

// A lazy detach works even while a file below the mount is still open, where a plain unmount would
// fail as busy.
void Unmount(const fs::path& folder) { ::umount2(folder.c_str(), MNT_DETACH); }

std::string FillUp(const fs::path& folder, const std::string& name) {
  const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError("creating the filler");
  const std::vector<char> chunk(64 * 1024, 'F');
  // Large pieces first, then single bytes, so that not one more byte fits.
  for (std::size_t piece = chunk.size(); piece > 0; piece /= 2) {
    // A short write takes what was left and also ends this size's loop. The sizes halve from 65536
    // down to 1, so the final attempt is a single byte that fails.
    while (::write(fd, chunk.data(), piece) == static_cast<ssize_t>(piece)) {
    }
  }
  // Belongs to that last failed write. It is saved because close may change errno, and it is put
  // back below for SystemError.
  const int error = errno;
  ::close(fd);
  if (error != ENOSPC) {
    errno = error;
    return SystemError("filling up did not end with ENOSPC");
  }
  return {};
}

std::string PunchHole(const fs::path& file, std::int64_t offset, std::int64_t length) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return SystemError("open");
  std::string why;
  // Linux accepts punching only together with the keep-size flag, so the file's length stays the
  // same.
  if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) != 0) {
    why = SystemError("the file system cannot punch holes");
  }
  ::close(fd);
  return why;
}

std::string ActAsUnprivileged(const fs::path& mustRead) {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() != 0) return "not running as root, so there is no ordinary user to switch to";
  // Only the effective uid changes. The real uid stays 0, which is what lets ActAsRoot switch
  // back.
  if (::seteuid(kNobody) != 0) return SystemError("seteuid");
  if (!mustRead.empty() && ::access(mustRead.c_str(), R_OK) != 0) {
    std::string why = SystemError("an ordinary user cannot reach the temporary folder");
    ActAsRoot();
    return why;
  }
  return {};
}

void ActAsRoot() {
  // Does nothing in a run that was not started as root or that already acts as root, so it can be
  // called at any time.
  if (::getuid() == 0 && ::geteuid() != 0 && ::seteuid(0) != 0) {
    ADD_FAILURE() << "cannot act as root again";
  }
}

#endif

}  // namespace osv::test
