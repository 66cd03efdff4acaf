// A save run under strace in a folder, then every state a power cut could leave of that folder
// (cut_states.h) opened by osvtool: the opening must find the old save or the whole edit, every
// backup whole, no journal left, and neither a journal nor a changed save on the disk while no
// whole backup is.
// The power is also cut while an opening puts a save back from its journal: the opening of the
// state whose save differs most from the old one (the recovery's steps do not depend on which
// of its bytes the cut kept).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cut_states.h"

namespace osv::test {

struct CutCounts {
  int points = 0;
  int states = 0;          // distinct states left by the run's cuts
  int mixed = 0;           // states whose opening found neither the old save nor the edit
  int recoveryPoints = 0;  // cut points of the opening that puts a save back
  int recoveryStates = 0;
  int failed = 0;  // states that broke any rule, mixed ones included, recovery's too
};

struct CutReport {
  int status = -1;  // the recorded run's exit status
  CutCounts strict;
  CutCounts ordered;
  std::vector<std::string> faults;  // the first few, each with the cut that leaves it

  std::string Summary(const std::string& name) const;
};

class PowerCutCheck {
 public:
  // `root` holds the save `saveName`; `scratch`, outside it, the logs and outputs.
  PowerCutCheck(std::filesystem::path osvtool, std::filesystem::path root, std::string saveName,
                std::filesystem::path scratch);

  // Runs the shell command `command` under strace (with `straceExtra`, e.g. fault injection)
  // over the folder as it is now, then checks each cut. The folder is left as the run left it.
  CutReport Run(const std::string& command, const std::string& straceExtra = "") const;

  // The system calls of `command` over the folder, without checking anything.
  std::vector<SystemCall> Record(const std::string& command, const std::string& straceExtra,
                                 int* status = nullptr) const;

 private:
  struct Opening {
    std::string fault;
    bool mixed = false;  // neither the old save nor the edit afterwards
    bool edit = false;   // the edit afterwards
  };
  // Makes the folder hold `tree` and opens the save; `calls` records the opening.
  std::string Journal() const { return "backup/" + saveName_ + ".journal"; }
  Opening Open(const FolderTree& tree, const Bytes& old, const Bytes& edit,
               std::vector<SystemCall>* calls) const;
  // Checks each of `cuts` (whose run leaves `edit`) into `counts` and `faults`.
  void VerifyAll(const Cuts& cuts, const Bytes& old, const Bytes& edit, CutCounts& counts,
                 std::vector<std::string>& faults, const std::string& context) const;

  std::filesystem::path osvtool_;
  std::filesystem::path root_;
  std::string saveName_;
  std::filesystem::path scratch_;
};

}  // namespace osv::test
