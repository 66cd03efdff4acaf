// The editor program for Windows: the main window on the save folder beside the program or the
// player's own (%APPDATA%\osvedit\save), or on the folder or save file named by its one optional
// argument.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "savefile/save_folder.h"
#include "savefile/save_session.h"
#include "win32/frm_main.h"
#include "win32/long_path.h"
#include "win32/message_box.h"

namespace {

// The program's own folder; the buffer grows until a long path fits.
std::filesystem::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return osv::Unlimited(std::filesystem::path(path).parent_path());
    }
    path.resize(path.size() * 2);
  }
}

// The player's own data folder for the program, %APPDATA%\osvedit.
std::filesystem::path UserDataFolder() {
  PWSTR roaming = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) {
    folder = std::filesystem::path(roaming) / L"osvedit";
  }
  CoTaskMemFree(roaming);
  return folder;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::filesystem::path given = count > 1 ? osv::Unlimited(arguments[1]) : L"";
  LocalFree(arguments);

  // A folder or save given replaces the start folder, which is then neither listed nor made.
  const osv::SaveLocation start =
      given.empty() ? osv::StartSaveFolder(ProgramFolder(), UserDataFolder()) : osv::SaveLocation{};
  osv::SaveRun saves;
  osv::FrmMain window(saves, start.folder);
  ShowWindow(window.handle(), show);
  UpdateWindow(window.handle());
  if (!start.problem.empty()) {
    osv::ShowNotice(window.handle(), {start.problem, osv::editor::Icon::Critical});
  }
  if (!given.empty()) window.ShowSaves(given);
  return osv::SkinnedWindow::RunMessageLoop();
}
