// What a power cut can leave of a folder while a program changes it. The recorded system calls
// (syscall_log.h) are replayed over the folder's contents from before the run; every point
// between two of them is a cut. At a cut, each change not yet flushed may be lost:
//  - strict rules (POSIX promises no more): a write lasts once its file is flushed, a folder
//    entry (a new file, a new folder, a rename, a removal) once its folder is flushed; any other
//    subset of the changes before the cut may be on the disk;
//  - ordered rules (a journalling file system that writes data before the metadata naming it):
//    the metadata changes last in their order, all of them up to any fsync; an overwrite of
//    bytes already on the disk lasts once its file is flushed, and others may be lost in any
//    subset.
// Writes are whole (a torn write within one call is not modelled); new files' blocks are
// counted as metadata.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "syscall_log.h"
#include "testsupport/save_bytes.h"

namespace osv::test {

// A folder's contents: each path below it ("backup/a.bak") with a file's bytes, or nothing for
// a folder.
using FolderTree = std::map<std::string, std::optional<Bytes>>;

FolderTree ReadFolderTree(const std::filesystem::path& root);
// Makes the folder hold `tree`, writing files that are there already in place, so that they
// keep their identity (a journal names its save by it).
void WriteFolderTree(const std::filesystem::path& root, const FolderTree& tree);

enum class CutRules { kStrict, kOrdered };
const char* NameOf(CutRules rules);

struct CutState {
  FolderTree tree;
  std::string how;        // the first cut that leaves it, and what that cut loses
  bool afterRun = false;  // left by a cut after the program's last call
};

struct Cuts {
  int points = 0;                // cut points: the modelled calls and one
  std::vector<CutState> states;  // distinct states
};

// Every state a cut can leave of `root` (holding `before` when the run started) under `rules`.
// Throws std::runtime_error on a call below `root` that the model does not know.
Cuts EnumerateCuts(const FolderTree& before, const std::vector<SystemCall>& calls,
                   const std::filesystem::path& root, CutRules rules);

}  // namespace osv::test
