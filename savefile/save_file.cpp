// The platform-neutral half of the save's handle; the platform's own half is in
// save_file_posix.cpp or save_file_win32.cpp.
#include "savefile/save_file.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/layout.h"
#include "savefile/paths.h"
#include "savefile/save_messages.h"
#include "savefile/system_error.h"

namespace osv {
namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(20);

// Tries `attempt` until it succeeds or `wait` has passed.
template <typename Attempt>
bool TryFor(std::chrono::milliseconds wait, Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The first attempt comes before any look at the clock, so a wait of 0 means exactly one try.
  // The deadline is checked only after a failure: a last try can start up to about one poll late.
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
  return true;
}

// What `path` names where it is a symbolic link, else empty.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  if (EntryAt(path) != Entry::kLink) return {};
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink(path, error);
  // A link that cannot be read yields its own path, since an empty result would pass it off as a
  // plain file and let it be opened for writing.
  return error || target.empty() ? path : target;
}

}  // namespace

// Closing also frees the slot, so the OpenSaveSlot must outlive every SaveFile that refers to it.
SaveFile::~SaveFile() { Close(); }

std::string SaveFile::DisplayName() const {
  return shownAs_.empty() ? FileDisplayName(path_) : shownAs_;
}

void SaveFile::Fail(const char* action, int error) const {
  throw Failure(Failure::kFileError,
                messages::FileFailed(action, DisplayName(), DescribeSystemError(error)));
}

void SaveFile::Fail(const char* action, FileFault fault) const {
  throw Failure(Failure::kFileError,
                messages::FileFailed(action, DisplayName(), DescribeFileFault(fault)));
}

void SaveFile::Name(std::filesystem::path path, std::string shownAs) {
  Close();
  path_ = std::move(path);
  shownAs_ = std::move(shownAs);
}

void SaveFile::Open(const std::filesystem::path& path, std::string shownAs, Access access) {
  Name(path, std::move(shownAs));
  Open(access);
}

void SaveFile::Open(Access access) {
  // Gives up this handle's own hold on the slot first; if the slot is still taken below, another
  // SaveFile holds it.
  Close();
  locked_ = false;
  if (slot_.taken()) Fail("打开", FileFault::kAnotherFileOpen);
  // A link is read through but never written through: the file it names may lie anywhere.
  linkTarget_ = LinkTarget(path_);
  const Opened opened = OpenNative(linkTarget_.empty() && access == Access::ReadWrite);
  // The path turned into a link after the look above. Recording its target now makes
  // ReopenForWriting refuse it as well.
  if (opened.refusedAsLink) linkTarget_ = LinkTarget(path_);
  handle_ = opened.handle;
  writable_ = opened.writable;
  size_ = opened.size;
  position_ = 0;
  // Taken only once OpenNative has returned, so a failed opening leaves the slot free, and before
  // the size check, whose Close releases it again.
  slot_.holder_ = this;
  RefuseShortFile();
}

std::vector<std::uint8_t> SaveFile::ReadAt(std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  ReadAt(offset, std::span(bytes));
  return bytes;
}

void SaveFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) {
  ReadNative(offset, bytes);
  // Reached only when the read succeeded: after a failure ReadNext still continues from the old
  // position, and nothing is noted. Reading 4 bytes at 100 leaves the position at 104.
  position_ = offset + static_cast<std::int64_t>(bytes.size());
  if (seen_ != nullptr) seen_->Note(offset, bytes);
}

std::vector<std::uint8_t> SaveFile::ReadNext(std::size_t count) { return ReadAt(position_, count); }

void SaveFile::ReadInPieces(std::int64_t offset, std::span<std::uint8_t> bytes,
                            std::size_t pieceSize) {
  // The last piece may be shorter: 10 bytes in pieces of 4 are read as 4, 4 and 2. A pieceSize of
  // 0 would never advance.
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
    const auto piece = bytes.subspan(at, std::min(pieceSize, bytes.size() - at));
    if (at == 0) {
      ReadAt(offset, piece);
    } else {
      ReadNext(piece);
    }
  }
}

void SaveFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writable_) Fail("写入", FileFault::kReadOnly);
  WriteNative(offset, bytes);
  // Noted after the write, so bytes that failed to reach the file are not recorded as seen. The
  // reading position stays where it was.
  if (seen_ != nullptr) seen_->Note(offset, bytes);
}

void SaveFile::Close() {
  if (!IsOpen()) return;
  CloseNative(handle_);
  handle_ = kClosed;
  // path_, size_ and shownAs_ are kept, so messages can still name the file and it can be opened
  // again.
  if (slot_.holder_ == this) slot_.holder_ = nullptr;
}

bool SaveFile::Lock(std::chrono::milliseconds wait) {
  if (locked_) return true;
  return locked_ = TryFor(wait, [&] { return TryLockNative(); });
}

void SaveFile::Unlock() {
  if (!IsOpen() || !locked_) return;
  locked_ = false;
  UnlockNative();
}

bool SaveFile::ReopenForWriting() {
  if (writable_) return true;
  if (!linkTarget_.empty()) return false;
  const NativeHandle again = OpenForWritingNative();
  if (again == kClosed) return false;
  const auto identity = IdentityOfNative(again);
  // The path may name a replacement by now; switching to it would send the edits to a different
  // file from the one that was read.
  if (!identity || !(*identity == Identity())) {
    CloseNative(again);
    return false;
  }
  const bool wasLocked = locked_;
  // The old handle must go before the lock is retaken, because a lock held through it would refuse
  // the new one.
  CloseNative(handle_);  // and its lock with it
  handle_ = again;
  writable_ = true;
  // Lock returns at once while this flag is set, without locking the new handle.
  locked_ = false;
  if (wasLocked) Lock(std::chrono::milliseconds(0));
  return true;
}

FileIdentity SaveFile::Identity() const {
  const auto identity = IdentityOfNative(handle_);
  if (!identity) Fail("写入", LastSystemError());
  return *identity;
}

void SaveFile::RefuseShortFile() {
  // A file of exactly the minimum size is accepted.
  if (size_ >= layout::kMinimumFileSize) return;
  Close();
  throw Failure(Failure::kFileError, messages::TooShort(DisplayName(), size_));
}

void OpenSaveSlot::CloseAll() {
  // Close empties the slot itself.
  if (holder_ != nullptr) holder_->Close();
}

}  // namespace osv
