// One save in one window, run as a second process of this test program (DrivenSave in
// interrupted_save_test.cpp), so that strace can stop it or record it.
#pragma once

#include <filesystem>
#include <string>

#include "testsupport/save_bytes.h"

namespace osv::test {

// What the driven process is asked to do, through its environment.
inline constexpr const char* kDriveFolder = "OSV_DRIVE_SAVE_FOLDER";  // the save folder to work in
inline constexpr const char* kDriveWindow = "OSV_DRIVE_WINDOW";       // main, items or open
inline constexpr const char* kDriveReport = "OSV_DRIVE_REPORT";       // where its messages go

// The save the driven process edits, under this name.
inline const std::string kDrivenHero = "hero.osv";
// Its bytes: a few items, so that a save has few writes.
Bytes DrivenSaveBytes();

// The shell command that runs this program to save in `window` over `folder`, its messages
// going to `report`; strace or another prefix goes in front.
std::string DrivenSaveCommand(const std::filesystem::path& folder, const std::string& window,
                              const std::filesystem::path& report);

}  // namespace osv::test
