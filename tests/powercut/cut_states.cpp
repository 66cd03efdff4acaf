/*
 * Replays recorded system calls over an in-memory model of a folder and works out which contents a
 * power cut could leave. Replay turns the calls into a list of changes; EnumerateCuts then
 * chooses, for each cut, which changes survive, applies them to the starting nodes and keeps the
 * distinct trees. Changes refer to nodes by index, so nodes are appended during a replay and not
 * removed. ReadFolderTree and WriteFolderTree carry such trees from and to the disk.
 */
#include "cut_states.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace osv::test {
namespace fs = std::filesystem;

namespace {

// A file or folder, known by its index in the node vector; index 0 is the root. Names live in the
// parent's `entries`, so two names can share a node after a link, and a node without a name is in
// no tree.
struct Node {
  bool folder = false;
  Bytes bytes;
  std::map<std::string, int> entries;
};

// One step of the run. It is filled by position in many places, so a new or moved field means
// changing each of those initialisers. Flushes are steps too: they alter no node, but their place
// in the list decides which earlier changes last.
struct Change {
  enum Kind { kWrite, kResize, kEntries, kFlush, kFlushData, kSyncAll } kind;
  int node = -1;            // the file or folder written, resized or flushed
  std::int64_t offset = 0;  // of a write; the new length of a resize
  Bytes bytes;
  // Folder, name and the node it names from now on (-1: none); a rename's two go together.
  std::vector<std::tuple<int, std::string, int>> entries;
  bool metadata = false;  // entries, resizes and writes that need new blocks
  std::string what;
  bool flushes() const { return kind == kFlush || kind == kFlushData || kind == kSyncAll; }
};

// A plain substring search over the flags as strace prints them, so `flag` must not be part of
// another flag's name.
bool Has(std::string_view flags, std::string_view flag) {
  return flags.find(flag) != std::string_view::npos;
}

// Used both while replaying and when building a state from a subset of the changes, so it must
// cope with earlier changes being absent.
void Apply(std::vector<Node>& nodes, const Change& change) {
  for (const auto& [folder, name, node] : change.entries) {
    auto& entries = nodes[static_cast<std::size_t>(folder)].entries;
    if (node < 0) {
      // Erasing a name that is not there does nothing, as when the change that made the entry was
      // lost.
      entries.erase(name);
    } else {
      // Assigning replaces the node that held the name before, which is what a rename onto an
      // existing file does.
      entries[name] = node;
    }
  }
  if (change.kind != Change::kWrite && change.kind != Change::kResize) return;
  Bytes& bytes = nodes[static_cast<std::size_t>(change.node)].bytes;
  const auto end = change.kind == Change::kWrite
                       ? change.offset + static_cast<std::int64_t>(change.bytes.size())
                       : change.offset;
  // A write can lengthen a file but not shorten it; a resize does both. Writing 1 byte at offset 4
  // of a 2-byte file gives an end of 5, and bytes 2 and 3 become zero. Such a gap also arises when
  // an earlier write that lengthened the file was lost.
  if (change.kind == Change::kResize || end > static_cast<std::int64_t>(bytes.size())) {
    bytes.resize(static_cast<std::size_t>(end));
  }
  std::copy(change.bytes.begin(), change.bytes.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(change.offset));
}

// The calls below `root` as changes to a model of its nodes.
class Replay {
 public:
  // Relies on the map's order: "backup" sorts before "backup/a.bak", so a folder's node exists
  // when Parent looks it up for its contents. A tree that names a file but not its folder makes
  // Parent throw.
  Replay(const FolderTree& before, const fs::path& root) : root_(fs::weakly_canonical(root)) {
    nodes_.push_back({true, {}, {}});
    for (const auto& [path, bytes] : before) {
      const auto [parent, name] = Parent(path);
      nodes_.push_back({!bytes, bytes.value_or(Bytes{}), {}});
      nodes_[static_cast<std::size_t>(parent)].entries[name] = static_cast<int>(nodes_.size() - 1);
    }
    // Copied before any call is added; the copy's size later tells the nodes that were there from
    // those the run made.
    initial_ = nodes_;
  }

  void Add(const SystemCall& call);

  // The nodes as they were when the run started, with every node the run made, still empty.
  std::vector<Node> Start() const {
    std::vector<Node> start = initial_;
    // New nodes keep the indexes they got in the replay, so the changes can be applied to this
    // vector unaltered. They have no name until the change that enters them is applied.
    for (std::size_t i = start.size(); i < nodes_.size(); ++i) {
      start.push_back({nodes_[i].folder, {}, {}});
    }
    return start;
  }
  const std::vector<Change>& changes() const { return changes_; }

 private:
  // Stops the whole enumeration, since states computed without the effect of this call would be
  // wrong.
  [[noreturn]] void Unknown(const SystemCall& call, const std::string& why) const {
    throw std::runtime_error(call.name + " in the saves' folder: " + why);
  }

  fs::path Normal(fs::path path) const {
    // Works on the text of the path without touching the disk, which may no longer look as it did
    // during the run. Links made by the run are followed through `aliases_`: with /l pointing to
    // /r, the path /l/a becomes /r/a.
    path = path.lexically_normal();
    for (const auto& [link, target] : aliases_) {
      const auto rest = path.lexically_relative(link);
      // A path outside the link's target comes back starting with "..", and one that cannot be
      // related at all comes back empty.
      if (!rest.empty() && *rest.begin() != "..") {
        return rest == "." ? target : (target / rest).lexically_normal();
      }
    }
    return path;
  }
  // The path of argument `at`, relative to the folder descriptor of argument `folderAt`.
  fs::path PathArg(const SystemCall& call, std::size_t at, int folderAt = -1) const {
    fs::path path = Unquoted(call.args.at(at));
    // An absolute path ignores the folder descriptor, as the *at calls themselves do.
    if (path.is_relative()) {
      if (folderAt < 0) Unknown(call, "a relative path");
      path = fs::path(DescriptorPath(call.args.at(static_cast<std::size_t>(folderAt)))) / path;
    }
    return Normal(path);
  }
  // `path` relative to the root, or nothing outside it.
  std::optional<std::string> Inside(const fs::path& path) const {
    const fs::path rest = path.lexically_relative(root_);
    if (rest.empty() || *rest.begin() == "..") return {};
    // The root itself gives an empty string, which is a value and differs from the empty optional
    // for a path outside.
    return rest == "." ? "" : rest.generic_string();
  }
  // Walks from the root one name at a time. An empty path gives node 0, and a missing name gives
  // -1, as does a path leading through a file, because a file has no entries.
  int Lookup(const std::string& relative) const {
    int node = 0;
    for (const auto& part : fs::path(relative)) {
      if (part.empty() || part == ".") continue;
      const auto& entries = nodes_[static_cast<std::size_t>(node)].entries;
      const auto found = entries.find(part.string());
      if (found == entries.end()) return -1;
      node = found->second;
    }
    return node;
  }
  // Splits "backup/a.bak" into the node of "backup" and the name "a.bak". The last name need not
  // exist, but its folder must.
  std::pair<int, std::string> Parent(const std::string& relative) const {
    const fs::path path(relative);
    const int parent = Lookup(path.parent_path().generic_string());
    if (parent < 0) throw std::runtime_error("no folder for " + relative);
    return {parent, path.filename().string()};
  }

  // Every change enters the model here, so that `nodes_` and `changes_` stay in step.
  void Push(Change change) {
    if (change.kind == Change::kWrite) {
      const auto size =
          static_cast<std::int64_t>(nodes_[static_cast<std::size_t>(change.node)].bytes.size());
      // Must be worked out before Apply lengthens the file. In an old file of 4 bytes, 1 byte
      // written at offset 1 ends at 2 and is a plain overwrite; at offset 4 it ends at 5, needs
      // new space and counts as metadata. A write to a file the run made counts as metadata
      // wherever it lands.
      change.metadata = change.offset + static_cast<std::int64_t>(change.bytes.size()) > size ||
                        change.node >= static_cast<int>(initial_.size());
    }
    Apply(nodes_, change);
    changes_.push_back(std::move(change));
  }

  void Create(const std::string& relative, bool folder) {
    const auto [parent, name] = Parent(relative);
    // The node is appended first because the entry refers to its index.
    nodes_.push_back({folder, {}, {}});
    Push({Change::kEntries,
          -1,
          0,
          {},
          {{parent, name, static_cast<int>(nodes_.size() - 1)}},
          true,
          (folder ? "mkdir " : "create ") + relative});
  }

  // Serves renames and hard links alike; `keepFrom` is set for a link, whose old name stays.
  void Rename(const SystemCall& call, const fs::path& from, const fs::path& to, bool keepFrom) {
    const auto inFrom = Inside(from);
    const auto inTo = Inside(to);
    if (!inFrom && !inTo) return;
    // A file coming from outside has contents the model never saw, so a move across the border is
    // refused in both directions.
    if (!inFrom || !inTo) Unknown(call, "between the folder and elsewhere");
    const int node = Lookup(*inFrom);
    if (node < 0) Unknown(call, "of a path the model does not know: " + *inFrom);
    const auto [toParent, toName] = Parent(*inTo);
    Change change{Change::kEntries,
                  -1,
                  0,
                  {},
                  {{toParent, toName, node}},
                  true,
                  (keepFrom ? "link " : "rename ") + *inFrom + " -> " + *inTo};
    if (!keepFrom) {
      const auto [fromParent, fromName] = Parent(*inFrom);
      // Kept in the same change as the new name, so that a cut leaves both halves of the rename or
      // neither.
      change.entries.emplace_back(fromParent, fromName, -1);
    }
    Push(std::move(change));
  }

  void Remove(const fs::path& path) {
    const auto inside = Inside(path);
    if (!inside) return;
    const auto [parent, name] = Parent(*inside);
    // Takes the name away and leaves the node, because earlier changes still refer to its index
    // and another link may still name it.
    Push({Change::kEntries, -1, 0, {}, {{parent, name, -1}}, true, "remove " + *inside});
  }

  // The node of a descriptor argument below the root, or -1 for one elsewhere.
  int NodeOf(const SystemCall& call, std::size_t at) const {
    const std::string path = DescriptorPath(call.args.at(at));
    // An argument without a descriptor path counts as elsewhere, which lets Add try all arguments
    // of a call without knowing which are descriptors.
    if (path.empty()) return -1;
    const auto inside = Inside(Normal(path));
    if (!inside) return -1;
    const int node = Lookup(*inside);
    if (node < 0) Unknown(call, "through a descriptor of no known file: " + path);
    return node;
  }
  // Finds a node's path for the descriptions by searching the folders depth first, since nodes do
  // not know their parents. A node with two links gets the first path met, and one with no name
  // left gets an empty string.
  std::string NameOf(int node) const {
    std::function<std::string(int, const std::string&)> find = [&](int at,
                                                                   const std::string& prefix) {
      for (const auto& [name, child] : nodes_[static_cast<std::size_t>(at)].entries) {
        if (child == node) return prefix + name;
        if (nodes_[static_cast<std::size_t>(child)].folder) {
          if (auto found = find(child, prefix + name + "/"); !found.empty()) return found;
        }
      }
      return std::string();
    };
    return node == 0 ? "." : find(0, "");
  }

  fs::path root_;
  std::map<fs::path, fs::path> aliases_;
  std::vector<Node> nodes_;
  std::vector<Node> initial_;
  std::vector<Change> changes_;
};

// Turns one call into at most one change, choosing by the call's name. Calls that touch nothing
// below the root add nothing, and neither do calls whose names are not listed here. Listed calls
// whose effect cannot be modelled are refused through Unknown.
void Replay::Add(const SystemCall& call) {
  const std::string& name = call.name;
  if (name == "openat" || name == "open" || name == "creat") {
    const std::size_t pathAt = name == "openat" ? 1 : 0;
    // creat takes no flags argument; it acts as an open with these two flags.
    const std::string flags = name == "creat" ? "O_CREAT|O_TRUNC" : call.args.at(pathAt + 1);
    // The path strace prints with the returned descriptor is preferred; the argument is resolved
    // when there is none.
    const fs::path path = call.resultPath.empty() ? PathArg(call, pathAt, name == "openat" ? 0 : -1)
                                                  : Normal(call.resultPath);
    const auto inside = Inside(path);
    if (!inside) return;
    const int node = Lookup(*inside);
    // O_CREAT on a file that exists changes nothing. Truncating an already empty file changes
    // nothing either, so neither adds a cut point.
    if (node < 0 && Has(flags, "O_CREAT")) {
      Create(*inside, false);
    } else if (node >= 0 && Has(flags, "O_TRUNC") &&
               !nodes_[static_cast<std::size_t>(node)].bytes.empty()) {
      Push({Change::kResize, node, 0, {}, {}, true, "truncate " + *inside});
    }
  } else if (name == "mkdir" || name == "mkdirat") {
    const auto inside = Inside(name == "mkdir" ? PathArg(call, 0) : PathArg(call, 1, 0));
    if (inside) Create(*inside, true);
  } else if (name == "pwrite64") {
    const int node = NodeOf(call, 0);
    if (node < 0) return;
    Bytes bytes;
    for (const char c : Unquoted(call.args.at(1))) bytes.push_back(static_cast<std::uint8_t>(c));
    // strace shortens long buffers, and then fewer bytes are known than the call wrote.
    if (static_cast<std::int64_t>(bytes.size()) < call.result) Unknown(call, "a cut-off buffer");
    // The opposite case: the call wrote less than it was asked to, and the bytes it did not write
    // are dropped.
    bytes.resize(static_cast<std::size_t>(call.result));
    const std::int64_t offset = std::stoll(call.args.at(3));
    Push({Change::kWrite,
          node,
          offset,
          bytes,
          {},
          false,
          "write " + NameOf(node) + "@" + std::to_string(offset) + "+" +
              std::to_string(bytes.size())});
  } else if (name == "write" || name == "writev" || name == "pwritev" || name == "pwritev2" ||
             name == "copy_file_range" || name == "sendfile" || name == "msync") {
    // Descriptors stand at different places in these calls, so each argument is tried. A copy that
    // merely reads from the folder is refused as well.
    for (std::size_t i = 0; i < call.args.size(); ++i) {
      if (NodeOf(call, i) >= 0) Unknown(call, "a write the model does not know");
    }
  } else if (name == "fsync" || name == "fdatasync") {
    const int node = NodeOf(call, 0);
    if (node < 0) return;
    // The two kinds are kept apart because under ordered rules fdatasync does not always commit
    // the metadata.
    Push({name == "fsync" ? Change::kFlush : Change::kFlushData,
          node,
          0,
          {},
          {},
          false,
          name + " " + NameOf(node)});
  } else if (name == "sync" || name == "syncfs") {
    Push({Change::kSyncAll, -1, 0, {}, {}, false, name});
  } else if (name == "rename" || name == "link") {
    Rename(call, PathArg(call, 0), PathArg(call, 1), name == "link");
  } else if (name == "renameat" || name == "renameat2" || name == "linkat") {
    // An exchange swaps two names, while Rename moves one node to one new name.
    if (name == "renameat2" && Has(call.args.at(4), "RENAME_EXCHANGE")) {
      Unknown(call, "an exchange");
    }
    Rename(call, PathArg(call, 1, 0), PathArg(call, 3, 2), name == "linkat");
  } else if (name == "unlink" || name == "rmdir") {
    Remove(PathArg(call, 0));
  } else if (name == "unlinkat") {
    Remove(PathArg(call, 1, 0));
  } else if (name == "truncate" || name == "ftruncate") {
    int node = -1;
    if (name == "ftruncate") {
      node = NodeOf(call, 0);
    } else if (const auto inside = Inside(PathArg(call, 0))) {
      node = Lookup(*inside);
    }
    // Still -1 when the file lies outside the root, or when its path is unknown.
    if (node < 0) return;
    Push({Change::kResize,
          node,
          std::stoll(call.args.at(1)),
          {},
          {},
          true,
          "resize " + NameOf(node)});
  } else if (name == "fallocate") {
    // With FALLOC_FL_KEEP_SIZE the file's length stays as it is; without it the length may grow,
    // which the model does not follow.
    if (NodeOf(call, 0) >= 0 && !Has(call.args.at(1), "FALLOC_FL_KEEP_SIZE")) {
      Unknown(call, "a size change by fallocate");
    }
  } else if (name == "symlink" || name == "symlinkat") {
    const fs::path link = name == "symlink" ? PathArg(call, 1) : PathArg(call, 2, 1);
    // Nodes are files or folders, so a link inside the root cannot be held. One outside is
    // remembered as an alias, because later calls may reach the root through it.
    if (Inside(link)) Unknown(call, "a symbolic link");
    fs::path target = Unquoted(call.args.at(0));
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory.
    if (target.is_relative()) target = link.parent_path() / target;
    aliases_[link] = Normal(target);
  }
}

// The tree below node 0 of `nodes`.
FolderTree TreeOf(const std::vector<Node>& nodes) {
  FolderTree tree;
  std::function<void(int, const std::string&)> walk = [&](int at, const std::string& prefix) {
    for (const auto& [name, child] : nodes[static_cast<std::size_t>(at)].entries) {
      const Node& node = nodes[static_cast<std::size_t>(child)];
      const std::string path = prefix + name;
      if (node.folder) {
        tree[path] = std::nullopt;
        walk(child, path + "/");
      } else {
        tree[path] = node.bytes;
      }
    }
  };
  walk(0, "");
  return tree;
}

// `start` with the changes of `kept` applied in their order.
FolderTree Applied(std::vector<Node> nodes, const std::vector<Change>& changes,
                   const std::vector<bool>& kept) {
  // `nodes` is a copy, so the caller's starting nodes can be used again for the next subset.
  for (std::size_t k = 0; k < changes.size(); ++k) {
    if (kept[k]) Apply(nodes, changes[k]);
  }
  return TreeOf(nodes);
}

// Whether flush `flush` makes change `change` last: a flush of its file, of each folder it
// changes, or of everything.
bool Covers(const Change& flush, const Change& change) {
  if (flush.kind == Change::kSyncAll) return true;
  if (change.kind == Change::kEntries) {
    // The flush of one folder covers a rename within it, but not a rename that also changes
    // another folder. Flushing the file itself does not cover its entry.
    return std::all_of(change.entries.begin(), change.entries.end(),
                       [&](const auto& entry) { return std::get<0>(entry) == flush.node; });
  }
  return change.node == flush.node;
}

// Changes before `cut` that a flush before `cut` made last, under strict rules.
bool FlushedBefore(const std::vector<Change>& changes, std::size_t change, std::size_t cut) {
  // Starts after the change: a flush that came earlier says nothing about it.
  for (std::size_t j = change + 1; j < cut; ++j) {
    if (changes[j].flushes() && Covers(changes[j], changes[change])) return true;
  }
  return false;
}

// Subsets of the pending changes double with each one: 18 already give 262144 trees for a single
// cut and prefix. The limit also keeps the shift in EnumerateCuts within 32 bits.
constexpr std::size_t kMostPending = 18;

}  // namespace

const char* NameOf(CutRules rules) { return rules == CutRules::kStrict ? "strict" : "ordered"; }

FolderTree ReadFolderTree(const fs::path& root) {
  FolderTree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().lexically_relative(root).generic_string();
    // Asked before is_directory, which follows a link and would take one to a folder for the
    // folder itself.
    if (entry.is_symlink()) throw std::runtime_error("a symbolic link in the folder: " + path);
    if (entry.is_directory()) {
      tree[path] = std::nullopt;
    } else {
      tree[path] = ReadFileBytes(entry.path());
    }
  }
  return tree;
}

void WriteFolderTree(const fs::path& root, const FolderTree& tree) {
  std::vector<fs::path> extra;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto found = tree.find(entry.path().lexically_relative(root).generic_string());
    // A path whose kind differs goes too: a folder where the tree has a file, or the reverse.
    // Paths are gathered first and removed afterwards, so the iterator does not walk a folder
    // while it is being changed.
    if (found == tree.end() || found->second.has_value() != entry.is_regular_file()) {
      extra.push_back(entry.path());
    }
  }
  // A path that already went with its parent is no error for remove_all.
  for (const fs::path& path : extra) fs::remove_all(path);
  for (const auto& [path, bytes] : tree) {
    const fs::path at = root / path;
    if (!bytes) {
      fs::create_directories(at);
      continue;
    }
    // Opened without O_TRUNC and not replaced by a new file, so an existing file keeps its inode.
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), at.string());
    // The length is set after the write, which cuts off the tail of a longer old file. A short
    // write counts as a failure.
    const bool done =
        ::pwrite(fd, bytes->data(), bytes->size(), 0) == static_cast<ssize_t>(bytes->size()) &&
        ::ftruncate(fd, static_cast<off_t>(bytes->size())) == 0;
    ::close(fd);
    if (!done) throw std::runtime_error("cannot write " + at.string());
  }
}

Cuts EnumerateCuts(const FolderTree& before, const std::vector<SystemCall>& calls,
                   const fs::path& root, CutRules rules) {
  Replay replay(before, root);
  for (const SystemCall& call : calls) replay.Add(call);
  const std::vector<Change>& changes = replay.changes();
  // Taken after all calls are added, since it needs a place for each node the run made.
  const std::vector<Node> start = replay.Start();

  Cuts cuts;
  cuts.points = static_cast<int>(changes.size()) + 1;
  std::map<FolderTree, std::size_t> seen;
  const auto add = [&](std::size_t cut, const std::vector<bool>& kept) {
    FolderTree tree = Applied(start, changes, kept);
    const bool afterRun = cut == changes.size();
    // The index stored is the one the state gets if the tree is new. For a known tree it leads to
    // the earlier state, which keeps its description.
    const auto [found, fresh] = seen.emplace(std::move(tree), cuts.states.size());
    if (fresh) {
      std::string text = std::string(NameOf(rules)) + " rules, cut after change " +
                         std::to_string(cut) + " of " + std::to_string(changes.size());
      if (cut > 0) text += " (" + changes[cut - 1].what + ")";
      for (std::size_t k = 0; k < cut; ++k) {
        if (!changes[k].flushes() && !kept[k]) text += "; lost: " + changes[k].what;
      }
      cuts.states.push_back({found->first, text, afterRun});
    } else {
      // Contents first seen at an earlier cut may also be left after the last call, and must then
      // pass the stricter check too.
      cuts.states[found->second].afterRun |= afterRun;
    }
  };

  // Where the metadata changes before each point are committed up to, under ordered rules.
  std::vector<std::size_t> committed(changes.size() + 1, 0);
  // A flush at j commits the metadata before it. fdatasync does so if its own file has metadata
  // pending since the last commit: with create 0, a write to the new file 1 and fdatasync 2,
  // committed[3] is 2, so both survive. After a mere overwrite it commits nothing new.
  for (std::size_t j = 0, upTo = 0; j < changes.size(); ++j) {
    const Change& change = changes[j];
    if (change.kind == Change::kFlush || change.kind == Change::kSyncAll) upTo = j;
    if (change.kind == Change::kFlushData) {
      for (std::size_t k = upTo; k < j; ++k) {
        if (changes[k].metadata && changes[k].node == change.node) upTo = j;
      }
    }
    committed[j + 1] = upTo;
  }

  for (std::size_t cut = 0; cut <= changes.size(); ++cut) {
    // Changes from the cut onwards stay false: they had not happened yet.
    std::vector<bool> kept(changes.size(), false);
    std::vector<std::size_t> free;     // may be lost alone
    std::vector<std::size_t> inOrder;  // metadata that lasts as a prefix
    // Sorts the changes before the cut into certain, free and ordered ones. For "aaaa" with b
    // written at 0, a flush and c written at 1, the last cut keeps the first write and leaves the
    // second free, giving "baaa" and "bcaa".
    for (std::size_t k = 0; k < cut; ++k) {
      if (changes[k].flushes()) continue;
      if (rules == CutRules::kOrdered && changes[k].metadata) {
        if (k < committed[cut]) {
          kept[k] = true;
        } else {
          inOrder.push_back(k);
        }
      } else if (FlushedBefore(changes, k, cut)) {
        kept[k] = true;
      } else {
        free.push_back(k);
      }
    }
    if (free.size() > kMostPending) {
      throw std::runtime_error("too many changes not flushed at one cut: " +
                               std::to_string(free.size()));
    }
    // Each prefix is combined with each subset, so two ordered changes and one free one give 3 * 2
    // = 6 candidates. With nothing pending the loops still run once and add the one certain state.
    for (std::size_t prefix = 0; prefix <= inOrder.size(); ++prefix) {
      for (std::size_t i = 0; i < inOrder.size(); ++i) kept[inOrder[i]] = i < prefix;
      // Bit i of `subset` says whether the i-th free change survives.
      for (std::uint32_t subset = 0; subset < (1u << free.size()); ++subset) {
        for (std::size_t i = 0; i < free.size(); ++i) kept[free[i]] = (subset >> i) & 1u;
        add(cut, kept);
      }
    }
  }
  return cuts;
}

}  // namespace osv::test
