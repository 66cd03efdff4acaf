/*
 * Keeps a short list of folders in a text file and picks the folder a start lists. The constructor
 * loads the file into folders_, and from then on folders_ is what counts: Remember and
 * LeaveOutGone change it first and then have Store write the whole list again. A failed write
 * therefore comes back as a warning while the list in memory keeps the change.
 */
#include "editor/recent_folders.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "editor/texts.h"
#include "savefile/paths.h"
#include "savefile/save_file.h"

namespace osv::editor {
namespace {

bool IsFolder(const std::filesystem::path& path) {
  // With the error_code overload a path that cannot be examined counts as no folder instead of
  // throwing.
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

RecentFolders::RecentFolders(std::filesystem::path file) : file_(std::move(file)) {
  std::string text;
  if (const OwnedFile in = OpenFile(file_, "rb")) {
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) {
      text.append(block, got);
    }
  }
  // Blank lines and repeats take no place among the kMost entries: "a\r\n\nb\na" gives a and b. A
  // last line without a newline still counts.
  for (std::size_t at = 0; folders_.size() < kMost && at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::filesystem::path folder = PathFromUtf8(line);
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
      folders_.push_back(folder);
    }
  }
}

Outcome RecentFolders::Remember(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(folder, error);
  if (error) whole = folder;
  // The folding is textual, without a look at the disk, so "x/./y" and "x/y" become one entry.
  whole = whole.lexically_normal();
  // "dir/" and "dir" are one folder.
  const std::filesystem::path kept = whole.has_filename() ? whole : whole.parent_path();
  folders_.erase(std::remove(folders_.begin(), folders_.end(), kept), folders_.end());
  folders_.insert(folders_.begin(), kept);
  if (folders_.size() > kMost) folders_.resize(kMost);
  return Store();
}

Outcome RecentFolders::LeaveOutGone() {
  std::vector<std::string> gone;
  for (const std::filesystem::path& folder : folders_) {
    if (!IsFolder(folder)) gone.push_back(PathText(folder));
  }
  if (gone.empty()) return {};
  folders_.erase(std::remove_if(folders_.begin(), folders_.end(),
                                [](const std::filesystem::path& f) { return !IsFolder(f); }),
                 folders_.end());
  Outcome outcome = Store();
  // Goes in front, so the player reads which folders went before any warning that the list was not
  // stored.
  outcome.notices.insert(outcome.notices.begin(),
                         Notice{text::GoneFoldersNotice(gone), Icon::Information});
  return outcome;
}

Outcome RecentFolders::Store() {
  std::string text;
  for (const std::filesystem::path& folder : folders_) text += PathText(folder) + "\n";
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  // Written whole under another name, then renamed over the list: a cut leaves the old list.
  std::filesystem::path temporary = file_;
  temporary += ".part";
  {
    OwnedFile out = OpenFile(temporary, "wb");
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    // Buffered bytes may fail to reach the file only at the close, so its result counts too.
    // release() gives up ownership first, so the file is not closed twice.
    if (!written || std::fclose(out.release()) != 0) {
      error = std::make_error_code(std::errc::io_error);
    }
  }
  if (!error) std::filesystem::rename(temporary, file_, error);
  Outcome outcome;
  if (error) {
    outcome.Tell("无法保存最近的文件夹列表\"" + PathText(file_) +
                     "\": " + DescribeSystemError(error),
                 Icon::Warning);
    std::filesystem::remove(temporary, error);
  }
  return outcome;
}

std::filesystem::path StartFolder(const std::filesystem::path& programDir,
                                  const RecentFolders& recent) {
  const std::filesystem::path beside = programDir / "save";
  if (IsFolder(beside)) return beside;
  // Only the newest entry is tried; when it is gone, older ones are not looked at.
  if (!recent.folders().empty() && IsFolder(recent.folders().front())) {
    return recent.folders().front();
  }
  return {};
}

}  // namespace osv::editor
