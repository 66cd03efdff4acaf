/*
 * Builds the small save that a second run of this program edits, and the shell command that starts
 * that run with its task in environment variables.
 */
#include "driven_save.h"

#include <algorithm>

#include "safety_fixture.h"

namespace osv::test {

Bytes DrivenSaveBytes() {
  Bytes save = ItemEditorNormalised(MainWindowNormalised(SyntheticSave(8192, 61)));
  std::fill(save.begin() + at::kNormalSlots + 6, save.begin() + at::kSpecialSlots, 0);
  std::fill(save.begin() + at::kSpecialSlots + 1,
            save.begin() + at::kSpecialSlots + at::kSpecialSlotCount, 0);
  return save;
}

std::string DrivenSaveCommand(const std::filesystem::path& folder, const std::string& window,
                              const std::filesystem::path& report) {
  // The link names the running binary, so the command works from whatever folder the shell starts
  // in.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  return std::string("env ") + kDriveFolder + "='" + folder.string() + "' " + kDriveWindow + "=" +
         window + " " + kDriveReport + "='" + report.string() + "' QT_QPA_PLATFORM=offscreen '" +
         self + "' --gtest_filter=DrivenSave.* >/dev/null 2>&1";
}

}  // namespace osv::test
