/*
 * Records a command that changes a save, then tests that the tool's opening copes with each state
 * a power cut could have left. Run passes the recorded calls to EnumerateCuts, and VerifyAll
 * writes each state into the real folder and opens it through Open. The opening of one
 * half-written state is then recorded and cut in the same way. All openings share the folder and
 * the scratch files, so they must run one after another; Run finally puts back what the command
 * left.
 */
#include "power_cut_check.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace osv::test {
namespace fs = std::filesystem;

namespace {

// Caps the fault texts of a whole Run, since both rules add to one list; the counts go on beyond
// it.
constexpr std::size_t kFaultsShown = 5;

// A file that cannot be opened reads as empty text.
std::string TextOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A command ended by a signal gives 128 plus its number, as shells do: signal 9 becomes 137.
int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

bool IsBackup(const std::string& path) {
  return path.starts_with("backup/") && path.ends_with(".bak");
}

bool HasWholeBackup(const FolderTree& tree, const Bytes& old) {
  for (const auto& [path, bytes] : tree) {
    if (IsBackup(path) && bytes == old) return true;
  }
  return false;
}

std::string Counted(const CutCounts& counts) {
  std::string text = std::to_string(counts.points) + " cut points, " +
                     std::to_string(counts.states) + " states, " + std::to_string(counts.mixed) +
                     " mixed";
  if (counts.recoveryPoints > 0) {
    text += "; its opening that puts the save back: " + std::to_string(counts.recoveryPoints) +
            " cut points, " + std::to_string(counts.recoveryStates) + " states";
  }
  // `failed` includes the mixed states, because Open also sets a fault for those; the difference
  // is the other faults.
  if (counts.failed > counts.mixed) {
    text += "; " + std::to_string(counts.failed - counts.mixed) + " other faults";
  }
  return text;
}

}  // namespace

std::string CutReport::Summary(const std::string& name) const {
  // The two extra spaces stand for the ": " after the name, so that both rules line up.
  return name + ": strict: " + Counted(strict) + "\n" + std::string(name.size() + 2, ' ') +
         "ordered: " + Counted(ordered) + "\n";
}

PowerCutCheck::PowerCutCheck(fs::path osvtool, fs::path root, std::string saveName,
                             fs::path scratch)
    : osvtool_(std::move(osvtool)),
      root_(std::move(root)),
      saveName_(std::move(saveName)),
      scratch_(std::move(scratch)) {}

std::vector<SystemCall> PowerCutCheck::Record(const std::string& command,
                                              const std::string& straceExtra, int* status) const {
  const fs::path log = scratch_ / "calls.log";
  // Otherwise the calls of an earlier run could be read again if the new recording wrote no log.
  fs::remove(log);
  const int result = Shell(RecordingPrefix(log.string(), straceExtra) + " " + command);
  if (status != nullptr) *status = result;
  return ParseSystemCalls(TextOf(log));
}

// Puts `tree` on the disk, opens the save with the tool and judges what is there afterwards. The
// opening is recorded if `calls` is given.
PowerCutCheck::Opening PowerCutCheck::Open(const FolderTree& tree, const Bytes& old,
                                           const Bytes& edit,
                                           std::vector<SystemCall>* calls) const {
  WriteFolderTree(root_, tree);
  const fs::path save = root_ / saveName_;
  // Single quotes keep spaces in the paths together, so the paths must not contain a single quote
  // themselves.
  const std::string opening = "'" + osvtool_.string() + "' show '" + save.string() + "' >'" +
                              (scratch_ / "out.txt").string() + "' 2>'" +
                              (scratch_ / "err.txt").string() + "'";
  int status = 0;
  if (calls != nullptr) {
    *calls = Record(opening, "", &status);
  } else {
    status = Shell(opening);
  }
  Opening result;
  if (status != 0) {
    result.fault = "the opening failed: " + TextOf(scratch_ / "err.txt");
    return result;
  }
  const FolderTree opened = ReadFolderTree(root_);
  const Bytes& now = *opened.at(saveName_);
  // When the caller passes the same bytes as `old` and `edit`, this is true exactly when the old
  // save is there.
  result.edit = now == edit;
  if (now != old && now != edit) {
    result.mixed = true;
    result.fault =
        "neither the old save nor the edit after the opening: " + ByteDifferences(now, old) +
        "; the opening said: " + TextOf(scratch_ / "err.txt");
    return result;
  }
  if (opened.contains(Journal())) result.fault = "the journal is still there after the opening";
  for (const auto& [path, bytes] : opened) {
    // One whole backup is enough before the opening; after it, each backup still present must be
    // whole.
    if (IsBackup(path) && bytes != old)
      result.fault = path + " is not a whole copy of the old save";
  }
  return result;
}

void PowerCutCheck::VerifyAll(const Cuts& cuts, const Bytes& old, const Bytes& edit,
                              CutCounts& counts, std::vector<std::string>& faults,
                              const std::string& context) const {
  for (const CutState& state : cuts.states) {
    std::vector<std::string> found;
    const auto saved = state.tree.find(saveName_);
    if (saved == state.tree.end() || !saved->second) {
      found.push_back("the save is gone");
    } else {
      // Each step lasts before the next begins: the backup before the journal, the journal
      // before the save's first byte.
      const bool journalled =
          state.tree.contains(Journal()) || state.tree.contains(Journal() + ".part");
      // While the save holds its old bytes and there is no journal, a missing or partial backup
      // does no harm and is accepted.
      if ((journalled || *saved->second != old) && !HasWholeBackup(state.tree, old)) {
        found.push_back("the journal or the save's new bytes are on the disk, no whole backup");
      }
      const Opening opening = Open(state.tree, old, edit, nullptr);
      if (!opening.fault.empty()) found.push_back(opening.fault);
      // Once the command's last call is done, falling back to the old save is a fault too. A mixed
      // save has its own fault already.
      if (state.afterRun && !opening.edit && !opening.mixed) {
        found.push_back("a cut after the run undid what it wrote");
      }
      counts.mixed += opening.mixed;
    }
    if (found.empty()) continue;
    // Counted once per state, however many faults it has, and before the limit on texts applies.
    ++counts.failed;
    if (faults.size() >= kFaultsShown) continue;
    std::string text = context + state.how;
    for (const std::string& fault : found) text += ": " + fault;
    faults.push_back(text);
  }
}

CutReport PowerCutCheck::Run(const std::string& command, const std::string& straceExtra) const {
  const FolderTree before = ReadFolderTree(root_);
  const Bytes old = *before.at(saveName_);
  CutReport report;
  const std::vector<SystemCall> calls = Record(command, straceExtra, &report.status);
  const FolderTree after = ReadFolderTree(root_);
  // What the command really left is taken as the edit, so the check needs no knowledge of what the
  // command does.
  const Bytes edit = *after.at(saveName_);
  for (const CutRules rules : {CutRules::kStrict, CutRules::kOrdered}) {
    CutCounts& counts = rules == CutRules::kStrict ? report.strict : report.ordered;
    const Cuts cuts = EnumerateCuts(before, calls, root_, rules);
    counts.points = cuts.points;
    counts.states = static_cast<int>(cuts.states.size());
    VerifyAll(cuts, old, edit, counts, report.faults, "");

    // The state with a journal whose save differs most from the old one, opened with cuts.
    const CutState* mostChanged = nullptr;
    std::size_t mostChangedBytes = 0;
    for (const CutState& state : cuts.states) {
      const auto saved = state.tree.find(saveName_);
      // Without a journal under its final name the state is passed over, as it is when the save is
      // missing.
      if (!state.tree.contains(Journal()) || saved == state.tree.end() || !saved->second) continue;
      const std::size_t changed = DifferingOffsets(old, *saved->second).size();
      if (mostChanged == nullptr || changed > mostChangedBytes) {
        mostChanged = &state;
        mostChangedBytes = changed;
      }
    }
    // No journalled state has changed bytes in its save, so there is no recovery to cut under
    // these rules.
    if (mostChanged == nullptr || mostChangedBytes == 0) continue;
    std::vector<SystemCall> opening;
    // The result is not looked at, since VerifyAll has judged this state already; the recorded
    // calls are what is needed.
    Open(mostChanged->tree, old, edit, &opening);
    // What a recovery leaves is the old save.
    const Cuts recovery = EnumerateCuts(mostChanged->tree, opening, root_, rules);
    counts.recoveryPoints = recovery.points;
    counts.recoveryStates = static_cast<int>(recovery.states.size());
    // With `old` in both places, a cut after the opening's last call must leave the old save, and
    // a cut at any point must still open to it.
    VerifyAll(recovery, old, old, counts, report.faults,
              "the opening of (" + mostChanged->how + ") cut: ");
  }
  // The openings have overwritten the folder many times, so the caller gets back the contents from
  // right after the command.
  WriteFolderTree(root_, after);
  return report;
}

}  // namespace osv::test
